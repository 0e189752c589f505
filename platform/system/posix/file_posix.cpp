// CFile's reading half on POSIX: open an existing file for reading, shared with nobody,
// take its length, read it and close it. Every failure throws CFileException*.
//
// "Shared with nobody" is a non-blocking exclusive flock taken right after the open: a file
// another process holds locked (another Orvane, or any program that flocks it) is busy and
// refused, as Windows refuses a file opened with share mode 0. The lock is advisory, so a
// program that takes no lock can still write the file meanwhile.
#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system/native.h"
#include "platform/system/posix/posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr intptr_t kNoHandle = -1;

[[noreturn]] void Throw(int error, const char* path) { CFileException::ThrowOsError(error, path); }

} // namespace

const int sys::native::kWriteModeCause = CFileException::genericException;

int CFileException::OsErrorToException(long osError) {
    switch (osError) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV:
        return accessDenied;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    default:
        return genericException;
    }
}

CFile::CFile(const char* path, UINT openFlags) : m_handle(kNoHandle), m_path(path) {
    sys::native::CheckFileArguments(path, openFlags);

    // Only a regular file is read (posix::OpenRegularFile says why).
    struct stat info{};
    const int fd = posix::OpenRegularFile(path, info, EACCES);
    if (fd < 0)
        Throw(errno, path);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EINTR ? EWOULDBLOCK : errno;
        close(fd);
        Throw(error, path);
    }
    m_handle = fd;
}

CFile::~CFile() {
    // A failure to close is not passed on from a destructor.
    if (m_handle != kNoHandle)
        close(static_cast<int>(m_handle));
}

uint64_t CFile::GetLength() const {
    if (m_handle == kNoHandle)
        Throw(EBADF, m_path);
    struct stat info{};
    if (fstat(static_cast<int>(m_handle), &info) != 0)
        Throw(errno, m_path);
    return info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_handle == kNoHandle)
        Throw(EBADF, m_path);
    if (count == 0)
        return 0;
    if (buffer == nullptr)
        Throw(EINVAL, m_path);
    // read may return less than asked before the end (a signal, a pipe); keep going until
    // the count is read or the file ends, as ReadFile does for a file.
    unsigned char* into = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t got = read(static_cast<int>(m_handle), into + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Throw(errno, m_path);
        }
        if (got == 0)
            break;
        done += static_cast<UINT>(got);
    }
    return done;
}

void CFile::Close() {
    if (m_handle == kNoHandle)
        return;
    const int fd = static_cast<int>(m_handle);
    // The handle is gone whatever close says: POSIX leaves the descriptor closed on failure.
    m_handle = kNoHandle;
    if (close(fd) != 0 && errno != EINTR)
        Throw(errno, m_path);
}

namespace posix {

int OpenRegularFile(const char* path, struct stat& info, int notAFileError) {
    if (stat(path, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : notAFileError;
        return -1;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : notAFileError;
    else if (const int flags = fcntl(fd, F_GETFL);
             flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace posix

namespace sys {

bool IsNameTakenOrFileGone(long osError) {
    switch (osError) {
    case EEXIST:
    case ENOTEMPTY:
    case ENOENT:
        return true;
    default:
        return false;
    }
}

CString ErrorText(long osError) { return CString(std::strerror(static_cast<int>(osError))); }

} // namespace sys
