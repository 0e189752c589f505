// Win32 file services of the rename run: a rename that never replaces a file, made through one
// handle that also tells the file's identity, and the steps of a copy that never replaces one
// and never leaves half a file behind (the sequence over them is shared, platform/copy.cpp).
//
// Each rename opens the file once, with the access a rename needs and no access to its bytes,
// sharing everything that lets another program go on using it: its identity comes from that
// handle, and SetFileInformationByHandle(FileRenameInfo), never replacing, renames the file
// that handle holds, whatever has become of the name since. A file that another program holds
// for a moment (an antivirus scanner, the search indexer, a thumbnail maker, which often open
// new and changed files without FILE_SHARE_DELETE) is tried again for about a second before
// the system's refusal stands.
#include "platform/system/win32/win32.h"

#include "platform/system/native.h"
#include "platform/path_limits.h"

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- a file that another program holds for a moment -----------------------------------------

// The waits, in milliseconds, before a file that another program holds is tried again: short
// at first, since a scanner or the indexer lets go of most files within a few milliseconds,
// and about a second in all, after which the system's refusal stands.
constexpr DWORD kHolderWaits[] = {1,   2,   5,   10,  20,  40,  60,  80,
                                  100, 100, 100, 100, 100, 100, 100, 82};

// The two refusals a holder causes, and the only ones tried again: a file opened without
// FILE_SHARE_DELETE (or shared with nobody) refuses the rename's open with
// ERROR_SHARING_VIOLATION, and a scanner that holds a file as it is made gets it refused
// with ERROR_ACCESS_DENIED.
bool HeldForAMoment(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

void WaitForHolder(DWORD milliseconds) {
    // The window stays alive for the system while the run waits.
    if (sys::native::g_whileBusy != nullptr)
        sys::native::g_whileBusy();
    if (sys::native::testing::g_waitForHolder != nullptr)
        sys::native::testing::g_waitForHolder(milliseconds);
    else
        ::Sleep(milliseconds);
    if (sys::native::g_whileBusy != nullptr)
        sys::native::g_whileBusy();
}

// Makes the attempt, and again after each wait for as long as it is refused as a holder refuses
// it: its last result. Each attempt opens, looks and renames anew, so that the refusal of a
// taken name, and every look, is the system's at that attempt.
template <typename Attempt> DWORD TryWhileHeld(Attempt&& attempt) {
    DWORD error = attempt();
    for (const DWORD wait : kHolderWaits) {
        if (!HeldForAMoment(error))
            break;
        WaitForHolder(wait);
        error = attempt();
    }
    return error;
}

// ---- the rename through one handle -----------------------------------------------------------

// A handle closed with its scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&& other) noexcept {
        Close();
        m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        return *this;
    }
    explicit operator bool() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    void Close() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    HANDLE m_handle;
};

// Opens what stands under `path` to rename it: DELETE, which the rename needs, and `access`
// besides, none of it to the bytes; shared with every use another program may make of it
// meanwhile. A folder opens as well (FILE_FLAG_BACKUP_SEMANTICS) and a symbolic link or a
// junction as itself (FILE_FLAG_OPEN_REPARSE_POINT), as MoveFileW renames them.
HANDLE OpenToRename(const std::wstring& path, DWORD access) {
    return ::CreateFileW(
        path.c_str(), DELETE | access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

void BeforeNaming(const char* path) {
    if (sys::native::testing::g_beforeNaming != nullptr)
        sys::native::testing::g_beforeNaming(path);
}

// How a file system that takes no rename through a handle, but would rename by path, refuses
// the first (a driver without FileRenameInformation, or not in this form).
bool RefusesRenameThroughHandle(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Renames the file open as `file` to newPath, replacing a file there only with `replace`: the
// system refuses a taken name itself (ERROR_ALREADY_EXISTS). The name is a Win32 path, which
// the system takes as MoveFileW takes it (relative to the current folder, doubled separators,
// a final dot or space dropped).
DWORD RenameThroughHandle(HANDLE file, const std::wstring& newPath, const char* narrowNew,
                          bool replace) {
    if (sys::native::testing::g_refuseRenameThroughHandle != nullptr &&
        sys::native::testing::g_refuseRenameThroughHandle(narrowNew))
        return ERROR_NOT_SUPPORTED;
    const size_t nameBytes = newPath.size() * sizeof(wchar_t);
    // FILE_RENAME_INFO ends in the name, with its zero.
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                      sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, newPath.c_str(), nameBytes + sizeof(wchar_t));
    return ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                        static_cast<DWORD>(buffer.size()))
               ? ERROR_SUCCESS
               : ::GetLastError();
}

// Renames the file open as `file`, which stood under oldPath, to newPath: through the handle,
// or by path where the file system takes no rename through a handle (`byPath`, which is set
// once that is found). ERROR_SUCCESS or the system's error.
DWORD RenameOpenFile(HANDLE file, const std::wstring& oldPath, const std::wstring& newPath,
                     const char* narrowNew, bool replace, bool& byPath) {
    if (!byPath) {
        const DWORD error = RenameThroughHandle(file, newPath, narrowNew, replace);
        if (!RefusesRenameThroughHandle(error))
            return error;
    }
    // Deliberate: where the file system refuses the rename through a handle (a network share's
    // or a driver's without it) and the rename by path works, the file is renamed by path, as
    // MoveFileExW renames it, and so is the rest of its folder's batch. There the file renamed
    // is the one under the name at that moment, which another program may have put there
    // after the look; refusing every rename on such a volume would leave its user none at all.
    if (!::MoveFileExW(oldPath.c_str(), newPath.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return ::GetLastError();
    byPath = true;
    return ERROR_SUCCESS;
}

// ---- the identity from the handle ------------------------------------------------------------

// FILE_INFORMATION_CLASS's FileInternalInformation: the file's 64-bit index alone.
constexpr int kFileInternalInformation = 6;

// What a batch asks once for each folder of its files, at the first: the volume the folder is
// on, whether that volume keeps its files' numbers, and whether it takes a rename through a
// handle. Asked of the volume, the first two cost more than a rename does under Wine (a
// look at the volume's serial number is a call to its mount manager), so never once a file.
struct FolderFacts {
    std::string folder;
    DWORD volume = 0;
    bool numbered = true;
    bool byPath = false;
};

// The volume's serial number of the open file, and whether the volume keeps its files'
// numbers: FAT and exFAT make a file's index of the place of its name in its folder, which a
// rename to a longer name moves. ERROR_SUCCESS or the error of the look at the serial number;
// a volume whose kind cannot be told is taken for one that keeps no numbers.
DWORD AskVolume(HANDLE file, FolderFacts& facts) {
    if (!::GetVolumeInformationByHandleW(file, nullptr, 0, &facts.volume, nullptr, nullptr, nullptr,
                                         0))
        return ::GetLastError();
    wchar_t system[MAX_PATH + 1] = {};
    facts.numbered = ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr,
                                                     system, MAX_PATH + 1) &&
                     ::lstrcmpiW(system, L"FAT") != 0 && ::lstrcmpiW(system, L"FAT32") != 0 &&
                     ::lstrcmpiW(system, L"exFAT") != 0;
    return ERROR_SUCCESS;
}

// The identity of the open file, on the volume of `facts`: its index, size and modification
// time, each read from the handle (what GetFileInformationByHandle gives, without the look at
// the volume that it makes each time). ERROR_SUCCESS or the system's error.
DWORD ReadIdentity(HANDLE file, const FolderFacts& facts, sys::FileIdentity& identity) {
    IO_STATUS_BLOCK status{};
    LARGE_INTEGER index{};
    const NTSTATUS queried =
        ::NtQueryInformationFile(file, &status, &index, sizeof(index),
                                 static_cast<FILE_INFORMATION_CLASS>(kFileInternalInformation));
    if (!NT_SUCCESS(queried))
        return ::RtlNtStatusToDosError(queried);
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
        return ::GetLastError();
    identity.volume = facts.volume;
    identity.number = static_cast<uint64_t>(index.QuadPart);
    identity.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    identity.modified = basic.LastWriteTime.QuadPart;
    identity.numbered = facts.numbered;
    identity.renamedAround = 0;
    return ERROR_SUCCESS;
}

// Copies the rest of in to out (the file made at `path`): ERROR_SUCCESS or the error of the
// failed read or write.
DWORD CopyBytes(HANDLE in, HANDLE out, const char* path) {
    std::vector<char> buffer(256 * 1024);
    long long total = 0;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return ::GetLastError();
        if (got == 0)
            return ERROR_SUCCESS;
        for (DWORD done = 0; done < got;) {
            DWORD wrote = 0;
            if (!::WriteFile(out, buffer.data() + done, got - done, &wrote, nullptr))
                return ::GetLastError();
            if (wrote == 0)
                return ERROR_WRITE_FAULT;
            done += wrote;
        }
        total += got;
        if (sys::native::g_whileBusy != nullptr)
            sys::native::g_whileBusy();
        if (sys::native::testing::g_afterCopyWrite != nullptr)
            sys::native::testing::g_afterCopyWrite(path, total);
    }
}

// The folder part of a path, through its last separator (empty when it has none); the
// separators are found by code page 932's rules, so a second byte of a double-byte
// character is never taken for one.
std::string FolderOf(const char* path) {
    const char* cut = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (win32::IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
            ++p;
        else if (sys::IsPathSeparator(static_cast<unsigned char>(*p)))
            cut = p;
    }
    return cut ? std::string(path, static_cast<size_t>(cut - path) + 1) : std::string();
}

// A spare name for a copy in the destination's folder (sys::native::SpareName), of this
// process.
std::string SpareName(const std::string& folder) {
    return sys::native::SpareName(folder, "copy", ::GetCurrentProcessId());
}

HANDLE HandleOf(const sys::native::Spare& spare) {
    return spare.handle == -1 ? INVALID_HANDLE_VALUE
                              : reinterpret_cast<HANDLE>(static_cast<intptr_t>(spare.handle));
}

// Copies source whole into a new hidden spare file in `folder` (CREATE_NEW refuses a name
// that is taken in the same step that makes it), with the source's modification time: its
// attributes are kept for the move (MoveSpare), so that the spare stays hidden until it has
// its name: ERROR_SUCCESS with the spare's name and its handle, kept open for the flush, or
// the error, and then no spare is left. Only a file on a disk is read: a pipe or a device
// (under Wine a FIFO or /dev/zero of the host) is refused, as the system's own copy cannot
// read them to an end either. A failure deletes the spare through its open handle, so nothing
// else can be caught by the removal.
DWORD CopyToSpare(const char* source, const std::string& folder, sys::native::Spare& spare) {
    std::wstring wide;
    if (!win32::WidenPath(source, wide))
        return ::GetLastError();
    HANDLE in = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    FILE_BASIC_INFO times{};
    DWORD error = ERROR_SUCCESS;
    if (::GetFileType(in) != FILE_TYPE_DISK)
        error = ERROR_ACCESS_DENIED;
    else if (!::GetFileInformationByHandleEx(in, FileBasicInfo, &times, sizeof(times)))
        error = ::GetLastError();
    else if ((times.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        error = ERROR_ACCESS_DENIED;
    if (error != ERROR_SUCCESS) {
        ::CloseHandle(in);
        return error;
    }
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && out == INVALID_HANDLE_VALUE; ++attempt) {
        spare.path = SpareName(folder);
        if (!win32::WidenPath(spare.path.c_str(), wide))
            break;
        out = ::CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (out == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (out == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        ::CloseHandle(in);
        return error;
    }

    error = CopyBytes(in, out, spare.path.c_str());
    LARGE_INTEGER size{};
    if (error == ERROR_SUCCESS && !::GetFileSizeEx(out, &size))
        error = ::GetLastError();
    if (error == ERROR_SUCCESS) {
        // The copy keeps the source's modification time; its creation time is its own, as with
        // the system's copy. The spare stays hidden, named so as its attributes (Wine 10 takes
        // attributes of 0, which Windows leaves as they are, for none at all).
        FILE_BASIC_INFO kept{};
        kept.LastWriteTime = times.LastWriteTime;
        kept.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
        if (!::SetFileInformationByHandle(out, FileBasicInfo, &kept, sizeof(kept)))
            error = ::GetLastError();
        spare.attributes = times.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (spare.attributes == 0)
            spare.attributes = FILE_ATTRIBUTE_NORMAL;
    }
    ::CloseHandle(in);
    spare.handle = static_cast<long long>(reinterpret_cast<intptr_t>(out));
    if (error != ERROR_SUCCESS) {
        sys::native::RemoveSpare(spare);
        return error;
    }
    spare.bytes = static_cast<unsigned long long>(size.QuadPart);
    return ERROR_SUCCESS;
}

} // namespace

// What one batch has learnt of each folder of its files (a run's are all in one).
struct sys::RenameBatch::Memory {
    std::vector<FolderFacts> folders;

    // The facts of `folder`, asked of the volume through `file` at the folder's first file:
    // null, with the system's error in `error`, when they cannot be asked (then they are asked
    // again at the next file).
    FolderFacts* Facts(const std::string& folder, HANDLE file, long& error) {
        for (FolderFacts& facts : folders) {
            if (facts.folder == folder)
                return &facts;
        }
        FolderFacts facts;
        facts.folder = folder;
        if (const DWORD asked = AskVolume(file, facts)) {
            error = static_cast<long>(asked);
            return nullptr;
        }
        folders.push_back(std::move(facts));
        return &folders.back();
    }
};

namespace sys {
namespace native {

const long kInvalidParameter = ERROR_INVALID_PARAMETER;
const long kPathTooLong = ERROR_FILENAME_EXCED_RANGE;
const long kNameTaken = ERROR_FILE_EXISTS;

long RenameNoReplace(const char* oldPath, const char* newPath) {
    std::wstring wideOld;
    std::wstring wideNew;
    if (!win32::WidenPath(oldPath, wideOld) || !win32::WidenPath(newPath, wideNew))
        return static_cast<long>(::GetLastError());
    return static_cast<long>(TryWhileHeld([&]() -> DWORD {
        const FileHandle file(OpenToRename(wideOld, 0));
        if (!file)
            return ::GetLastError();
        BeforeNaming(newPath);
        bool byPath = false;
        return RenameOpenFile(file.get(), wideOld, wideNew, newPath, false, byPath);
    }));
}

long RenameIdentified(RenameBatch::Memory& memory, const char* oldPath, const char* newPath,
                      FileIdentity& identity, long& identityError) {
    std::wstring wideOld;
    std::wstring wideNew;
    if (!win32::WidenPath(oldPath, wideOld) || !win32::WidenPath(newPath, wideNew))
        return static_cast<long>(::GetLastError());
    const std::string folder = FolderOf(oldPath);
    return static_cast<long>(TryWhileHeld([&]() -> DWORD {
        const FileHandle file(OpenToRename(wideOld, FILE_READ_ATTRIBUTES));
        if (!file)
            return ::GetLastError();
        FolderFacts* facts = memory.Facts(folder, file.get(), identityError);
        if (facts != nullptr)
            identityError = static_cast<long>(ReadIdentity(file.get(), *facts, identity));
        BeforeNaming(newPath);
        bool byPath = facts != nullptr && facts->byPath;
        const DWORD error = RenameOpenFile(file.get(), wideOld, wideNew, newPath, false, byPath);
        if (facts != nullptr)
            facts->byPath = byPath;
        return error;
    }));
}

RenameBackResult RenameBackIfSame(RenameBatch::Memory& memory, const char* path,
                                  const char* oldPath, const FileIdentity& recorded,
                                  long& osError) {
    std::wstring wideNow;
    std::wstring wideOld;
    if (!win32::WidenPath(path, wideNow) || !win32::WidenPath(oldPath, wideOld)) {
        osError = static_cast<long>(::GetLastError());
        return RenameBackResult::refused;
    }
    const std::string folder = FolderOf(path);
    bool replaced = false;
    osError = static_cast<long>(TryWhileHeld([&]() -> DWORD {
        const FileHandle file(OpenToRename(wideNow, FILE_READ_ATTRIBUTES));
        if (!file)
            return ::GetLastError();
        long error = 0;
        FolderFacts* facts = memory.Facts(folder, file.get(), error);
        FileIdentity now;
        if (facts != nullptr)
            error = static_cast<long>(ReadIdentity(file.get(), *facts, now));
        if (error != 0)
            return static_cast<DWORD>(error);
        // The file this handle holds is the one the look was at, and the one renamed below:
        // another program can move it or put another under its name meanwhile, but the rename
        // takes this one. (Wine 8 renames whatever stands under the name the handle was opened
        // by; there the gap between the look and the rename is as short as it can be, not none.)
        if (!IsSameFile(recorded, now)) {
            replaced = true;
            return ERROR_SUCCESS;
        }
        BeforeNaming(oldPath);
        bool byPath = facts->byPath;
        const DWORD renamed = RenameOpenFile(file.get(), wideNow, wideOld, oldPath, false, byPath);
        facts->byPath = byPath;
        return renamed;
    }));
    if (replaced)
        return RenameBackResult::replaced;
    return osError == 0 ? RenameBackResult::renamed : RenameBackResult::refused;
}

bool Exists(const char* path) {
    std::wstring wide;
    return win32::WidenPath(path, wide) &&
           ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system's own CopyFile fills the destination in place, so a kill or a full disk can
// leave part of a file under the name; here the copy is made whole under a hidden spare name
// in the destination's folder first.
long WriteSpare(const char* source, Spare& spare) {
    return static_cast<long>(CopyToSpare(source, FolderOf(spare.destination.c_str()), spare));
}

// Each spare through the handle it was written with, which is then closed: the move needs
// the spare shared with nobody.
long FlushSpares(std::vector<Spare>& spares) {
    DWORD error = ERROR_SUCCESS;
    for (Spare& spare : spares) {
        HANDLE out = HandleOf(spare);
        if (out == INVALID_HANDLE_VALUE)
            continue;
        if (sys::native::g_whileBusy != nullptr)
            sys::native::g_whileBusy();
        if (error == ERROR_SUCCESS && !::FlushFileBuffers(out))
            error = ::GetLastError();
        if (!::CloseHandle(out) && error == ERROR_SUCCESS)
            error = ::GetLastError();
        spare.handle = -1;
    }
    return static_cast<long>(error);
}

long MoveSpare(const Spare& spare, bool replace) {
    std::wstring path;
    std::wstring destination;
    if (!win32::WidenPath(spare.path.c_str(), path) ||
        !win32::WidenPath(spare.destination.c_str(), destination))
        return static_cast<long>(::GetLastError());
    // The spare was closed at the flush: a scanner may hold it for a moment now.
    FileHandle moved;
    const DWORD error = TryWhileHeld([&]() -> DWORD {
        FileHandle file(OpenToRename(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES));
        if (!file)
            return ::GetLastError();
        BeforeNaming(spare.destination.c_str());
        bool byPath = false;
        const DWORD renamed = RenameOpenFile(file.get(), path, destination,
                                             spare.destination.c_str(), replace, byPath);
        if (renamed == ERROR_SUCCESS)
            moved = std::move(file);
        return renamed;
    });
    if (error != ERROR_SUCCESS)
        return static_cast<long>(error);
    // Only under its name does the copy take the source's attributes, which end the spare's
    // hidden one: a kill before leaves a hidden spare, never a visible one beside the photos.
    // They are given through the handle that moved it, so they reach that file and no other.
    // Deliberate: a kill between the move and this leaves the copy hidden under its name; the
    // two cannot be one step.
    FILE_BASIC_INFO attributes{};
    attributes.FileAttributes = static_cast<DWORD>(spare.attributes);
    if (spare.attributes != 0 &&
        !::SetFileInformationByHandle(moved.get(), FileBasicInfo, &attributes, sizeof(attributes)))
        return static_cast<long>(::GetLastError());
    return 0;
}

void RemoveSpare(Spare& spare) {
    if (HANDLE out = HandleOf(spare); out != INVALID_HANDLE_VALUE) {
        // Through the handle, so that nothing else under the name can be caught by the
        // removal. Set by position: <windows.h> maps the member's name to DeleteFileA.
        FILE_DISPOSITION_INFO gone{TRUE};
        const bool removed =
            ::SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof(gone)) != 0;
        ::CloseHandle(out);
        spare.handle = -1;
        if (removed)
            return;
    }
    // A read-only source gives a read-only spare, which DeleteFileW refuses. A spare whose
    // path does not convert was never made.
    std::wstring wide;
    if (!win32::WidenPath(spare.path.c_str(), wide))
        return;
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide.c_str());
}

void SetCopyError(long error) { ::SetLastError(static_cast<DWORD>(error)); }

void (*testing::g_beforeNaming)(const char* path) = nullptr;
void (*testing::g_waitForHolder)(unsigned long milliseconds) = nullptr;
bool (*testing::g_refuseRenameThroughHandle)(const char* path) = nullptr;

} // namespace native

RenameBatch::RenameBatch() : m_memory(new Memory) {}

RenameBatch::~RenameBatch() { delete m_memory; }

long GetFileIdentity(const char* path, FileIdentity& identity) {
    std::wstring wide;
    if (!win32::WidenPath(path, wide))
        return static_cast<long>(::GetLastError());
    // No access to the bytes and every kind of sharing: a file that another program holds
    // open, even with share mode 0, can still be told by its attributes.
    const FileHandle file(::CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!file)
        return static_cast<long>(::GetLastError());
    FolderFacts facts;
    if (const DWORD error = AskVolume(file.get(), facts))
        return static_cast<long>(error);
    return static_cast<long>(ReadIdentity(file.get(), facts, identity));
}

} // namespace sys
