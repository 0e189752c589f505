// POSIX file services of the rename run: a rename that never replaces a file, and a copy that
// never replaces one and never leaves half a file behind.
//
// The refusal to replace always comes from the system call itself (renameat2 with
// RENAME_NOREPLACE, link, open with O_EXCL), never from a look before the act: a file that
// another process creates under the new name at the same moment survives.
#include "platform/file.h"
#include "platform/system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

[[noreturn]] void ThrowFor(int error, const char* path) { CFileException::ThrowOsError(error, path); }

// Renames without replacing: 0, or the errno value of the refusal.
int RenameNoReplace(const char* from, const char* to) {
    int error = ENOSYS;
#ifdef SYS_renameat2
    // Called through syscall() so that a C library without the wrapper builds all the same.
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    error = errno;
#endif
    if (error != EINVAL && error != ENOSYS)
        return error;
    // The file system (or kernel) refuses the flag. A hard link is refused just as atomically
    // when the new name exists; once it stands, the old name goes.
    if (link(from, to) != 0)
        return errno;
    if (unlink(from) != 0) {
        error = errno;
        unlink(to);
        return error;
    }
    return 0;
}

bool IsSameFile(const char* a, const char* b) {
    struct stat first {};
    struct stat second {};
    return lstat(a, &first) == 0 && lstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path) + 1) : std::string();
}

// A name beside the file that nothing else uses, for a rename in two steps.
std::string SpareName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    return folder + ".orvane-rename-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The new name is the old file under another spelling (a case-only change on a case-folding
// file system, or a second link to it). The kernel treats a rename onto the same file as
// done without changing anything, so the file goes to a spare name first and from there to
// the new one, each step refusing to replace. When the second step is refused (the new name
// is a link of its own, or someone took it), the file goes back.
int RenameThroughSpareName(const char* from, const char* to) {
    const std::string folder = FolderOf(from);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string spare = SpareName(folder);
        int error = RenameNoReplace(from, spare.c_str());
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        error = RenameNoReplace(spare.c_str(), to);
        if (error != 0)
            RenameNoReplace(spare.c_str(), from);
        return error;
    }
    return EEXIST;
}

// Copies in to out: copy_file_range, or read and write where the file systems do not offer
// it. Both descriptors' offsets advance either way, so a switch half-way is safe. The copy
// ends at the end of the file, or once `size` bytes (the size when the source was opened) are
// copied; a size of 0 is not trusted (some files report none) and the copy reads to the end.
// Returns 0 or the errno value of the failure.
int CopyBytes(int in, int out, off_t size) {
    off_t done = 0;
    bool inKernel = true;
    while (size <= 0 || done < size) {
        if (inKernel) {
            const size_t chunk = size > done ? static_cast<size_t>(size - done) : size_t{1} << 30;
            const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, chunk, 0);
            if (copied > 0) {
                done += copied;
                continue;
            }
            if (copied == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF) {
                inKernel = false;
                continue;
            }
            return errno;
        }
        char buffer[64 * 1024];
        const ssize_t got = read(in, buffer, sizeof(buffer));
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t wrote = write(out, buffer + written, static_cast<size_t>(got - written));
            if (wrote < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += wrote;
        }
        done += got;
    }
    return 0;
}

// Copies source to a destination that must not exist yet: 0, or the errno value of the
// failure. Anything that fails once the destination is made removes it again, so no half
// file is ever left under the new name.
int CopyToNewFile(const char* source, const char* destination) {
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat info {};
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close(in);
        return error != 0 ? error : EINVAL;
    }
    // Made with the source's permission bits (set-user and set-group bits are not carried
    // over to a copy); only where the umask took some away are they set again, which spares
    // most copies a change of the new inode.
    const mode_t mode = info.st_mode & 0777;
    const int out = open(destination, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    int error = CopyBytes(in, out, info.st_size);
    struct stat made {};
    if (error == 0 &&
        (fstat(out, &made) != 0 || ((made.st_mode & 0777) != mode && fchmod(out, mode) != 0)))
        error = errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && futimens(out, times) != 0)
        error = errno;
    // close() is where some file systems report a write that did not reach the disk.
    if (close(out) != 0 && error == 0)
        error = errno;
    close(in);
    if (error != 0)
        unlink(destination);
    return error;
}

// Copies over an existing destination without ever showing half a file: the copy is made
// under a spare name beside it and then renamed onto it.
int CopyReplacing(const char* source, const char* destination) {
    const std::string folder = FolderOf(destination);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string spare = SpareName(folder);
        const int error = CopyToNewFile(source, spare.c_str());
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        if (rename(spare.c_str(), destination) == 0)
            return 0;
        const int renameError = errno;
        unlink(spare.c_str());
        return renameError;
    }
    return EEXIST;
}

} // namespace

void CFile::Rename(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr)
        ThrowFor(EINVAL, oldPath);
    if (!sys::FitsPathLimits(oldPath) || !sys::FitsPathLimits(newPath))
        ThrowFor(ENAMETOOLONG, oldPath);
    if (std::strcmp(oldPath, newPath) == 0) {
        // The same path: done once the file is there, as MoveFileA has it.
        struct stat info {};
        if (lstat(oldPath, &info) != 0)
            ThrowFor(errno, oldPath);
        return;
    }
    int error = RenameNoReplace(oldPath, newPath);
    if (error == EEXIST && IsSameFile(oldPath, newPath))
        error = RenameThroughSpareName(oldPath, newPath);
    if (error != 0)
        ThrowFor(error, oldPath);
}

namespace sys {

BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists) {
    if (source == nullptr || destination == nullptr || !sys::FitsPathLimits(source) ||
        !sys::FitsPathLimits(destination))
        return FALSE;
    const int error =
        failIfExists ? CopyToNewFile(source, destination) : CopyReplacing(source, destination);
    return error == 0 ? TRUE : FALSE;
}

} // namespace sys
