// Win32 file services of the rename run: a rename that never replaces a file, and a copy that
// never replaces one and never leaves half a file behind.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/system.h"

#include <cstring>
#include <vector>

namespace {

[[noreturn]] void ThrowFor(DWORD error, const char* path) {
    CFileException::ThrowOsError(static_cast<long>(error), path);
}

// Copies the rest of in to out: ERROR_SUCCESS or the error of the failed read or write.
DWORD CopyBytes(HANDLE in, HANDLE out) {
    std::vector<char> buffer(256 * 1024);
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
    }
}

// Copies source to a destination that must not exist yet (CREATE_NEW refuses it in the same
// step that makes it). The system's own CopyFileA can leave a partial destination behind
// when the disk fills; here a failure after the destination is made deletes it through the
// open handle, so nothing else can be caught by the removal.
DWORD CopyToNewFile(const char* source, const char* destination) {
    HANDLE in = ::CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandleEx(in, FileBasicInfo, &times, sizeof(times))) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(in);
        return error;
    }
    HANDLE out = ::CreateFileA(destination, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(in);
        return error;
    }

    DWORD error = CopyBytes(in, out);
    if (error == ERROR_SUCCESS) {
        // The copy keeps the source's modification time and its attributes; its creation
        // time is its own, as with the system's copy.
        FILE_BASIC_INFO kept{};
        kept.LastWriteTime = times.LastWriteTime;
        kept.FileAttributes =
            times.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
        if (!::SetFileInformationByHandle(out, FileBasicInfo, &kept, sizeof(kept)))
            error = ::GetLastError();
    }
    bool removed = false;
    if (error != ERROR_SUCCESS) {
        // Set by position: <windows.h> maps the member's name to DeleteFileA.
        FILE_DISPOSITION_INFO gone{TRUE};
        removed = ::SetFileInformationByHandle(out, FileDispositionInfo, &gone, sizeof(gone)) != 0;
    }
    if (!::CloseHandle(out) && error == ERROR_SUCCESS)
        error = ::GetLastError();
    ::CloseHandle(in);
    if (error != ERROR_SUCCESS && !removed)
        ::DeleteFileA(destination);
    return error;
}

} // namespace

void CFile::Rename(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr)
        ThrowFor(ERROR_INVALID_PARAMETER, oldPath);
    if (!sys::FitsPathLimits(oldPath) || !sys::FitsPathLimits(newPath))
        ThrowFor(ERROR_FILENAME_EXCED_RANGE, oldPath);
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing new name itself.
    if (!::MoveFileA(oldPath, newPath))
        ThrowFor(::GetLastError(), oldPath);
}

namespace sys {

BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists) {
    if (source == nullptr || destination == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!sys::FitsPathLimits(source) || !sys::FitsPathLimits(destination)) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (failIfExists) {
        const DWORD error = CopyToNewFile(source, destination);
        ::SetLastError(error);
        return error == ERROR_SUCCESS ? TRUE : FALSE;
    }
    // Replacing: the copy is made whole under a spare name beside the destination, then
    // moved onto it, so a failure never leaves the old file half overwritten.
    char folder[MAX_PATH] = {};
    const char* cut = nullptr;
    for (const char* p = destination; *p != '\0'; ++p) {
        if (::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0')
            ++p;
        else if (sys::IsPathSeparator(static_cast<unsigned char>(*p)))
            cut = p;
    }
    const size_t folderLength = cut ? static_cast<size_t>(cut - destination) + 1 : 0;
    std::memcpy(folder, destination, folderLength);
    folder[folderLength] = '\0';
    char spare[MAX_PATH] = {};
    if (::GetTempFileNameA(folderLength ? folder : ".", "orv", 0, spare) == 0)
        return FALSE;
    // GetTempFileNameA made the spare file; the copy needs the name free.
    ::DeleteFileA(spare);
    DWORD error = CopyToNewFile(source, spare);
    if (error == ERROR_SUCCESS && !::MoveFileExA(spare, destination, MOVEFILE_REPLACE_EXISTING)) {
        error = ::GetLastError();
        ::DeleteFileA(spare);
    }
    ::SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

} // namespace sys
