// Win32 file services of the rename run: a rename that never replaces a file, and the steps of a
// copy that never replaces one and never leaves half a file behind (the sequence over them is
// shared, platform/copy.cpp).
#include "platform/system/win32/win32.h"

#include "platform/system/native.h"
#include "platform/path_limits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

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
        if (sys::native::g_whileCopying != nullptr)
            sys::native::g_whileCopying();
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
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing new name itself.
    return ::MoveFileW(wideOld.c_str(), wideNew.c_str()) ? 0 : static_cast<long>(::GetLastError());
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
        if (sys::native::g_whileCopying != nullptr)
            sys::native::g_whileCopying();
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
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name itself.
    if (!::MoveFileExW(path.c_str(), destination.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return static_cast<long>(::GetLastError());
    // Only under its name does the copy take the source's attributes, which end the spare's
    // hidden one: a kill before leaves a hidden spare, never a visible one beside the photos.
    // Deliberate: a kill between the move and this leaves the copy hidden under its name; the
    // two cannot be one step.
    if (spare.attributes != 0 &&
        !::SetFileAttributesW(destination.c_str(), static_cast<DWORD>(spare.attributes)))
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

} // namespace native
} // namespace sys
