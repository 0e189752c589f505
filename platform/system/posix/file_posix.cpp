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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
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

namespace {

// What tells one file from another on a device: its inode number, and its modification time.
struct DeviceRule {
    bool numbered = true;
    bool timed = true; // false: fusefat, which gives a renamed file the rename's time
};

// Whether the FUSE file system on the device is fusefat, by the type the mount table gives it.
bool IsFusefat(dev_t device) {
    std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (table == nullptr)
        return false;
    const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    bool fusefat = false;
    char line[4096];
    while (!fusefat && std::fgets(line, sizeof(line), table) != nullptr) {
        // "id parent major:minor root mount-point options ... - type source options"
        char id[32];
        char parent[32];
        char where[64];
        if (std::sscanf(line, "%31s %31s %63s", id, parent, where) != 3 || numbers != where)
            continue;
        const char* rest = std::strstr(line, " - ");
        fusefat = rest != nullptr && std::strncmp(rest + 3, "fuse.fusefat ", 13) == 0;
    }
    std::fclose(table);
    return fusefat;
}

// File systems whose inode numbers are handed out as files are looked up, so that one file can
// carry two numbers over its life: the kernel's FAT (vfat, msdos) and exFAT, and FUSE, whose
// numbers are its daemon's (fusefat gives a name a new one once the kernel has forgotten it,
// and the time of its last rename for its modification time).
DeviceRule RuleOf(const struct statfs& system, dev_t device) {
    constexpr long kMsdos = 0x4d44;
    constexpr long kExfat = 0x2011BAB0;
    const long type = static_cast<long>(system.f_type);
    DeviceRule rule;
    rule.numbered = type != kMsdos && type != kExfat && type != posix::kFuseMagic;
    rule.timed = type != posix::kFuseMagic || !IsFusefat(device);
    return rule;
}

// The rule of the file's device, worked out once for each device in turn: a run's files are
// all on one.
bool RuleFor(const char* path, dev_t device, DeviceRule& rule) {
    static dev_t lastDevice = 0;
    static DeviceRule lastRule;
    static bool asked = false;
    if (!asked || device != lastDevice) {
        struct statfs system{};
        if (statfs(path, &system) != 0)
            return false;
        asked = true;
        lastDevice = device;
        lastRule = RuleOf(system, device);
    }
    rule = lastRule;
    return true;
}

} // namespace

namespace sys {

long GetFileIdentity(const char* path, FileIdentity& identity) {
    struct stat info{};
    if (path == nullptr || lstat(path, &info) != 0)
        return path == nullptr ? EINVAL : errno;
    identity.volume = static_cast<uint64_t>(info.st_dev);
    identity.number = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<uint64_t>(info.st_size);
    identity.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                        static_cast<int64_t>(info.st_mtim.tv_nsec);
    DeviceRule rule;
    if (!RuleFor(path, info.st_dev, rule))
        rule = DeviceRule{false, true};
    identity.numbered = rule.numbered;
    identity.renamedAround = 0;
    struct timespec now{};
    if (!rule.timed && clock_gettime(CLOCK_REALTIME, &now) == 0)
        identity.renamedAround =
            static_cast<int64_t>(now.tv_sec) * 1000000000 + static_cast<int64_t>(now.tv_nsec);
    return 0;
}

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
