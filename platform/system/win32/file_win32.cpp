// CFile's reading half on Windows: CreateFileA for reading with share mode 0, so that a file
// another process holds open is refused as busy; GetFileSizeEx, ReadFile, CloseHandle.
// Every failure throws CFileException* with the system's error code.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/path_limits.h"

#include <cstring>

namespace {

const intptr_t kNoHandle = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);

[[noreturn]] void Throw(DWORD error, const char* path) {
    CFileException::ThrowOsError(static_cast<long>(error), path);
}

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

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
    if (path == nullptr)
        throw new CFileException(CFileException::badPath, ERROR_INVALID_PARAMETER, "");
    // Only reading is offered; a request to write is refused rather than half honoured.
    if ((openFlags & 0x3u) != 0)
        Throw(ERROR_INVALID_PARAMETER, path);
    // A path of 260 bytes or more does not fit the system's buffers; refuse it whole rather
    // than let a long-path prefix or a cut name reach some other file.
    if (std::strlen(path) > static_cast<size_t>(sys::kMaxPathBytes))
        Throw(ERROR_FILENAME_EXCED_RANGE, path);

    const HANDLE handle =
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
