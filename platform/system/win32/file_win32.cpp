// CFile's reading half on Windows: CreateFileW for reading with share mode 0, so that a file
// another process holds open is refused as busy; GetFileSizeEx, ReadFile, CloseHandle.
// Every failure throws CFileException* with the system's error code. Paths are the program's
// code page 932, converted exactly (win32::WidenPath): one that cannot be is refused as an
// invalid name.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system/native.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

const intptr_t kNoHandle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);

[[noreturn]] void Throw(DWORD error, const char* path) {
    CFileException::ThrowOsError(static_cast<long>(error), path);
}

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

const int sys::native::kWriteModeCause = CFileException::badPath;

int CFileException::OsErrorToException(long osError) {
    switch (static_cast<DWORD>(osError)) {
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_SAME_DEVICE:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

CFile::CFile(const char* path, UINT openFlags) : m_handle(kNoHandle), m_path(path) {
    sys::native::CheckFileArguments(path, openFlags);

    std::wstring wide;
    if (!win32::WidenPath(path, wide))
        Throw(GetLastError(), path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Throw(GetLastError(), path);
    // Only a file on a disk is read: a pipe or a character device (under Wine, a host FIFO or
    // a link to /dev/zero) has no length and would read as an empty file, or never end.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        Throw(ERROR_ACCESS_DENIED, path);
    }
    m_handle = reinterpret_cast<intptr_t>(handle);
}

CFile::~CFile() {
    // A failure to close is not passed on from a destructor.
    if (m_handle != kNoHandle)
        CloseHandle(AsHandle(m_handle));
}

uint64_t CFile::GetLength() const {
    if (m_handle == kNoHandle)
        Throw(ERROR_INVALID_HANDLE, m_path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(m_handle), &size))
        Throw(GetLastError(), m_path);
    return size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_handle == kNoHandle)
        Throw(ERROR_INVALID_HANDLE, m_path);
    if (count == 0)
        return 0;
    if (buffer == nullptr)
        Throw(ERROR_INVALID_PARAMETER, m_path);
    DWORD got = 0;
    if (!ReadFile(AsHandle(m_handle), buffer, count, &got, nullptr))
        Throw(GetLastError(), m_path);
    return got;
}

void CFile::Close() {
    if (m_handle == kNoHandle)
        return;
    const HANDLE handle = AsHandle(m_handle);
    m_handle = kNoHandle;
    if (!CloseHandle(handle))
        Throw(GetLastError(), m_path);
}

namespace sys {

bool IsNameTakenOrFileGone(long osError) {
    switch (static_cast<DWORD>(osError)) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

namespace {

// The system's text for the error in the language, in code page 932 exactly; false when the
// system has none in that language or a character of it has no exact form there.
bool ErrorTextIn(DWORD language, DWORD osError, CString& text) {
    wchar_t* wide = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, osError, language, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    if (length == 0 || wide == nullptr)
        return false;
    // The system's text ends with its own line end, which the message gives itself.
    DWORD kept = length;
    while (kept > 0 &&
           (wide[kept - 1] == L'\r' || wide[kept - 1] == L'\n' || wide[kept - 1] == L' '))
        --kept;
    std::string narrow;
    const bool exact = kept > 0 && win32::NarrowExact(wide, kept, narrow);
    ::LocalFree(wide);
    if (exact)
        text = CString(std::move(narrow));
    return exact;
}

} // namespace

CString ErrorText(long osError) {
    // The program's messages are Japanese: the system's text too where it has it, else in the
    // user's language (0: the system's own order of languages), else in English, each only
    // where every character of it has an exact form in code page 932 (German's umlauts have
    // none); the error's number where no text does.
    const DWORD languages[] = {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), 0,
                               MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
    CString text;
    for (const DWORD language : languages) {
        if (ErrorTextIn(language, static_cast<DWORD>(osError), text))
            return text;
    }
    return CString(std::to_string(static_cast<unsigned long>(osError)));
}

} // namespace sys
