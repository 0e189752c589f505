// POSIX file services of the rename run: a rename that never replaces a file, the identity that
// tells the renamed file from another (GetFileIdentity, by each device's rule), and the steps of
// a copy that never replaces one and never leaves half a file behind (the sequence over them is
// shared, platform/copy.cpp).
//
// The refusal to replace always comes from the system call itself (renameat2 with
// RENAME_NOREPLACE, link, open with O_EXCL), never from a look before the act: a file that
// another process creates under the new name at the same moment survives.
#include "platform/system/native.h"
#include "platform/path_limits.h"
#include "platform/system/posix/posix.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

// No-replace renames and links that a file system refuses outright: it has no such thing
// (FUSE FAT and exFAT answer renameat2's flag with EINVAL and link with EPERM).
bool IsUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }
bool HasNoHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// statx's flag for the mount id that is never used twice, for C libraries whose headers lack it.
constexpr unsigned kStatxUniqueMountId = 0x4000U;

// The number the kernel gives the mount that `path` is on and never gives another while it
// runs (statx's unique mount id, Linux 6.8 on), or 0 where it has none. A device number is no
// such name: an unmounted FUSE file system's goes to the next one mounted, which may be of
// another kind.
unsigned long long UniqueMountOf(const char* path) {
    struct statx info{};
    if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, kStatxUniqueMountId, &info) != 0 ||
        (info.stx_mask & kStatxUniqueMountId) == 0)
        return 0;
    return info.stx_mnt_id;
}

// The mounts seen to refuse a rename onto any name that is taken (fusefat from 0.3 on answers
// EEXIST, an empty file's name included), by UniqueMountOf. There that refusal is itself the
// no-replace rename, and a file is renamed without a reservation. Only a mount that said so
// is here, so that a rename that replaces never goes without its reservation.
class RefusingMounts {
public:
    bool Has(unsigned long long mount) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return mount != 0 && std::find(m_mounts.begin(), m_mounts.end(), mount) != m_mounts.end();
    }
    void Add(unsigned long long mount) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (mount != 0 && std::find(m_mounts.begin(), m_mounts.end(), mount) == m_mounts.end())
            m_mounts.push_back(mount);
    }

private:
    std::mutex m_mutex;
    std::vector<unsigned long long> m_mounts;
};
RefusingMounts g_refusingMounts;

void BeforeNaming(const char* to) {
    if (sys::native::testing::g_beforeNaming != nullptr)
        sys::native::testing::g_beforeNaming(to);
}

// Renames where the file system refuses a rename onto a taken name: the refusal of a name
// taken at any moment before comes from the file system itself.
int RenameWhereTakenNamesAreRefused(const char* from, const char* to) {
    BeforeNaming(to);
    return rename(from, to) == 0 ? 0 : errno;
}

// Where a file system has neither a no-replace rename nor hard links, the new name is made
// first, empty, by a call that is refused when the name is taken (O_CREAT | O_EXCL, or mkdir
// for a folder), and the file then renamed onto that reservation: the only file it can
// replace is the one just made for it. A failed rename removes the reservation, provided it
// is still the one made here. A file system that refuses the rename onto the reservation
// (EEXIST) refuses every taken name: the reservation goes, the file is renamed without one,
// and so is every later one on that mount (RefusingMounts), where a kill then leaves no empty
// file under a name.
int RenameOntoReservation(const char* from, const char* to) {
    struct stat source{};
    if (lstat(from, &source) != 0)
        return errno;
    const unsigned long long mount = UniqueMountOf(from);
    if (g_refusingMounts.Has(mount))
        return RenameWhereTakenNamesAreRefused(from, to);
    // Deliberate: a process killed between the reservation and the rename leaves the new
    // name as an empty file, and for a copy its whole bytes in the hidden spare beside it;
    // nothing is lost. No other way refuses a name that another process takes at the same
    // moment on such a file system, so the reservation stays, and it is made only here: after
    // the copy's spare is whole and on the disk (sys::CopyBatch), with only the reservation's
    // fstat and close between it and the rename.
    struct stat made{};
    if (S_ISDIR(source.st_mode)) {
        if (mkdir(to, 0700) != 0 || lstat(to, &made) != 0)
            return errno;
    } else {
        const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return errno;
        const int statted = fstat(fd, &made);
        close(fd);
        if (statted != 0) {
            const int error = errno;
            unlink(to);
            return error;
        }
    }
    BeforeNaming(to);
    if (rename(from, to) == 0)
        return 0;
    const int error = errno;
    struct stat now{};
    const bool reserved =
        lstat(to, &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino;
    if (reserved)
        S_ISDIR(source.st_mode) ? rmdir(to) : unlink(to);
    if (error != EEXIST || !reserved)
        return error;
    g_refusingMounts.Add(mount);
    return RenameWhereTakenNamesAreRefused(from, to);
}

// Renames without replacing: 0, or the errno value of the refusal.
int RenameOnce(const char* from, const char* to) {
    int error = ENOSYS;
#ifdef SYS_renameat2
    // Called through syscall() so that a C library without the wrapper builds all the same.
    if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    error = errno;
#endif
    if (!IsUnsupported(error))
        return error;
    // The file system (or kernel) refuses the flag. A hard link is refused just as atomically
    // when the new name exists; once it stands, the old name goes.
    if (link(from, to) != 0) {
        error = errno;
        return HasNoHardLinks(error) ? RenameOntoReservation(from, to) : error;
    }
    if (unlink(from) != 0) {
        error = errno;
        unlink(to);
        return error;
    }
    return 0;
}

// Whether the two paths name one file (one inode).
bool NameOneFile(const char* a, const char* b) {
    struct stat first{};
    struct stat second{};
    return lstat(a, &first) == 0 && lstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path) + 1) : std::string();
}

const char* NameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)))
            return false;
    }
    return *a == *b;
}

// The new name reaches the old file only because the file system folds case, where its inode
// numbers do not tell (FAT over FUSE numbers each spelling apart): both names in one folder,
// equal but for ASCII letter case, and the folder holds no entry spelled as the new name.
bool IsCaseOnlyChangeOfOneEntry(const char* from, const char* to) {
    const std::string folder = FolderOf(from);
    if (folder != FolderOf(to) || std::strcmp(NameOf(from), NameOf(to)) == 0 ||
        !EqualIgnoringAsciiCase(NameOf(from), NameOf(to)))
        return false;
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return false;
    bool listed = false;
    bool listedOld = false;
    while (const dirent* entry = readdir(listing)) {
        listed = listed || std::strcmp(entry->d_name, NameOf(to)) == 0;
        listedOld = listedOld || std::strcmp(entry->d_name, NameOf(from)) == 0;
    }
    closedir(listing);
    return listedOld && !listed;
}

// True where `folder` is under FUSE. Such a folder may be on a FAT card driven by fusefat,
// which damages its directory when a file written under a long name is renamed (a copy into
// a camera's folder stopped at its 31st file, the card's directory entries doubled): a copy's
// spare there takes the short form (sys::native::ShortSpareName), which fits one directory
// slot. statfs tells FUSE from the rest, not which FUSE file system it is; the short name is
// as good on any of them.
bool IsUnderFuse(const std::string& folder) {
    struct statfs system{};
    return statfs(folder.empty() ? "." : folder.c_str(), &system) == 0 &&
           static_cast<long>(system.f_type) == posix::kFuseMagic;
}

// The new name is the old file under another spelling (a case-only change on a case-folding
// file system, or a second link to it). The kernel treats a rename onto the same file as
// done without changing anything, so the file goes to a second name first and from there to
// the new one, each step refusing to replace. When the second step is refused (the new name
// is a link of its own, or someone took it), the file goes back. The second name is the
// file's own, marked (sys::native::CaseChangeName), so that where a kill leaves it the user
// sees the file and can tell what it is.
int RenameThroughSpareName(const char* from, const char* to) {
    static std::atomic<unsigned long> counter{1};
    const std::string folder = FolderOf(from);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string spare = sys::native::CaseChangeName(folder, NameOf(from), counter++);
        int error = RenameOnce(from, spare.c_str());
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        error = RenameOnce(spare.c_str(), to);
        if (error != 0)
            RenameOnce(spare.c_str(), from);
        return error;
    }
    return EEXIST;
}

// The largest piece one copy_file_range call is asked for: large enough that the calls cost
// nothing next to the bytes, small enough that a copy is never one call from start to end.
constexpr size_t kKernelPiece = size_t{4} << 20;

void AfterWrite(const char* path, long long done) {
    if (sys::native::g_whileBusy != nullptr)
        sys::native::g_whileBusy();
    if (sys::native::testing::g_afterCopyWrite != nullptr)
        sys::native::testing::g_afterCopyWrite(path, done);
}

// Copies in to out (the file made at `path`): copy_file_range, or read and write where the
// file systems do not offer it. Both descriptors' offsets advance either way, so a switch
// half-way is safe. The copy ends once `size` bytes (the size when the source was opened) are
// copied; a size of 0 is not trusted (some files report none) and the copy then reads to the
// end. Some file systems answer copy_file_range with 0 before the end: that is no end of
// file, and read and write take over. A source that still ends short of its size is a failed
// copy, never a short file counted as done. Returns 0 or the errno value of the failure.
int CopyBytes(int in, int out, off_t size, const char* path) {
    off_t done = 0;
    bool inKernel = true;
    while (size <= 0 || done < size) {
        if (inKernel) {
            const size_t left = size > done ? static_cast<size_t>(size - done) : kKernelPiece;
            const ssize_t copied =
                copy_file_range(in, nullptr, out, nullptr, std::min(left, kKernelPiece), 0);
            if (copied > 0) {
                done += copied;
                AfterWrite(path, done);
                continue;
            }
            if (copied < 0 && errno == EINTR)
                continue;
            if (copied == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                errno == EOPNOTSUPP || errno == EBADF) {
                inKernel = false;
                continue;
            }
            return errno;
        }
        char buffer[64 * 1024];
        const ssize_t got = read(in, buffer, sizeof(buffer));
        if (got == 0)
            break;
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
        AfterWrite(path, done);
    }
    // The destination was made empty and holds exactly the bytes copied.
    return size > 0 && done != size ? EIO : 0;
}

// A file system that cannot keep what it is asked to (FAT over FUSE has no permission bits
// and answers fchmod with ENOSYS; some refuse a time with EPERM): the bytes are what a copy
// is for, and they are whole.
// Deliberate: such a copy counts as done with the mode, or the time, that the file system
// gave it; failing every copy onto a camera card would leave the user no way to copy at all.
// (The errors are HasNoHardLinks's three; they stay two functions, one for each call's meaning.)
bool CannotHold(int error) { return error == ENOSYS || error == EPERM || error == EOPNOTSUPP; }

// Copies source whole into a new hidden spare file in `folder`, with the source's mode and
// modification time: 0 and the spare's path and size, or the errno value of the failure, and
// then no spare is left. The spare is not waited onto the disk here (FlushSpares).
int CopyToSpare(const char* source, const std::string& folder, sys::native::Spare& spare) {
    struct stat info{};
    // A FIFO, a device or a socket is no file to copy (posix::OpenRegularFile).
    const int in = posix::OpenRegularFile(source, info, EINVAL);
    if (in < 0)
        return errno;
    // Made with the source's permission bits (set-user and set-group bits are not carried
    // over to a copy); only where the umask took some away are they set again, which spares
    // most copies a change of the new inode.
    const mode_t mode = info.st_mode & 0777;
    const unsigned long process = static_cast<unsigned long>(getpid());
    const bool shortName = IsUnderFuse(folder);
    int out = -1;
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
        spare.path = shortName ? sys::native::ShortSpareName(folder, process)
                               : sys::native::SpareName(folder, "copy", process);
        out = open(spare.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    int error = CopyBytes(in, out, info.st_size, spare.path.c_str());
    struct stat made{};
    if (error == 0 && fstat(out, &made) != 0)
        error = errno;
    if (error == 0 && (made.st_mode & 0777) != mode && fchmod(out, mode) != 0 && !CannotHold(errno))
        error = errno;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (error == 0 && futimens(out, times) != 0 && !CannotHold(errno))
        error = errno;
    // The disk starts on the spare's bytes now, without being waited for, while the next
    // copies are made: the batch's flush then waits only for what is still on its way, rather
    // than for every byte after all the copying. Only a hint: a file system that does not
    // take it is flushed all the same.
    if (error == 0)
        sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    // close() is where some file systems report a write that did not reach the disk.
    if (close(out) != 0 && error == 0)
        error = errno;
    close(in);
    if (error != 0)
        unlink(spare.path.c_str());
    else
        spare.bytes = static_cast<unsigned long long>(made.st_size);
    return error;
}

// A file system that cannot sync has nothing to wait for.
bool NothingToSync(int error) { return error == EINVAL || error == ENOSYS; }

// Waits the file under `path` onto the disk: 0 or the errno value of the failure.
int SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    int error = fsync(fd) != 0 && !NothingToSync(errno) ? errno : 0;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Waits the spares in `folder` onto the disk. One syncfs() writes back the whole file system
// the folder is on, the spares' bytes and inodes with the rest, and costs one wait for the
// disk however many spares there are. Under FUSE it does not reach the daemon, whose own
// buffers may still hold the bytes (only fsync is passed on to it), so there each spare is
// synced; so too where the kernel has no syncfs.
int SyncSpares(const std::string& folder, const std::vector<sys::native::Spare>& spares,
               size_t first, size_t end) {
    if (!IsUnderFuse(folder)) {
        const int fd =
            open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int error = syncfs(fd) != 0 ? errno : 0;
        close(fd);
        if (error != ENOSYS)
            return error;
    }
    for (size_t i = first; i < end; ++i) {
        if (const int error = SyncFile(spares[i].path))
            return error;
    }
    return 0;
}

// ---- the file's identity --------------------------------------------------------------------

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

// The identity of the file `info` was read from, which stands under `path`.
void IdentityOf(const struct stat& info, const char* path, sys::FileIdentity& identity) {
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
}

// ---- a batch's renames in its folder ---------------------------------------------------------

// renameat2 with RENAME_NOREPLACE of one name of `folder` to another: 0 or the error.
int RenameInFolder(int folder, const char* from, const char* to) {
#ifdef SYS_renameat2
    return syscall(SYS_renameat2, folder, from, folder, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
#else
    (void)folder, (void)from, (void)to;
    return ENOSYS;
#endif
}

// The identity of the entry `name` of `folder`, which stands under `path`: 0 or the error.
long IdentityInFolder(int folder, const char* name, const char* path, sys::FileIdentity& identity) {
    struct stat info{};
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    IdentityOf(info, path, identity);
    return 0;
}

} // namespace

// What a batch keeps: its folder, open. Every rename of a run or an undo is of one name of one
// folder to another name of it, and made through that folder's descriptor (renameat2 and the
// identity's fstatat relative to it), the system walks no path but the name: that makes the
// rename and its identity together cost what a rename by path alone costs.
// Deliberate: the folder is the one its path named at the batch's first file. A folder that
// another program moves away during the run, and puts another under its path, keeps its files
// renamed, and the files of the other are never touched by the renames made in the folder.
// Where the rename in the folder cannot be made so (a name taken, which may be the file's
// own under another spelling; a file system without the no-replace rename, FUSE FAT), the
// rename by path (RenameNoReplace) takes over for that file, with its own rules.
struct sys::RenameBatch::Memory {
    std::string folder;  // as FolderOf gives it
    int descriptor = -1; // of `folder`, or -1: the batch renames by path
    bool opened = false;
    bool byPath = false; // the file system refused the no-replace rename once: no more tried

    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory() {
        if (descriptor >= 0)
            close(descriptor);
    }

    // The descriptor of the batch's folder when both paths are in it (opened at the first
    // pair of paths that are both in one folder), else -1.
    int FolderOfBoth(const char* a, const char* b) {
        if (byPath)
            return -1;
        const std::string of = FolderOf(a);
        if (of.empty() || of != FolderOf(b))
            return -1;
        if (!opened) {
            opened = true;
            folder = of;
            descriptor = open(of.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        return of == folder ? descriptor : -1;
    }

    // Whether the rename in the folder refused as the rename by path may do otherwise: a name
    // taken (the same file under another spelling), or the no-replace rename unsupported.
    bool LeftToThePath(int error) {
        if (IsUnsupported(error))
            byPath = true;
        return error == EEXIST || IsUnsupported(error);
    }
};

namespace sys {
namespace native {

void (*testing::g_beforeNaming)(const char* path) = nullptr;

bool Exists(const char* path) {
    struct stat taken{};
    return lstat(path, &taken) == 0;
}

long WriteSpare(const char* source, Spare& spare) {
    return CopyToSpare(source, FolderOf(spare.destination.c_str()), spare);
}

long FlushSpares(std::vector<Spare>& spares) {
    // The spares of one folder stand together (a batch's copies all go to one destination); a
    // second folder on a file system already synced is synced again, which costs little.
    for (size_t first = 0; first < spares.size();) {
        const std::string folder = FolderOf(spares[first].path.c_str());
        size_t end = first + 1;
        while (end < spares.size() && FolderOf(spares[end].path.c_str()) == folder)
            ++end;
        if (const int error = SyncSpares(folder, spares, first, end))
            return error;
        first = end;
    }
    return 0;
}

long MoveSpare(const Spare& spare, bool replace) {
    if (!replace)
        return RenameOnce(spare.path.c_str(), spare.destination.c_str());
    return rename(spare.path.c_str(), spare.destination.c_str()) == 0 ? 0 : errno;
}

void RemoveSpare(Spare& spare) { unlink(spare.path.c_str()); }

const long kInvalidParameter = EINVAL;
const long kPathTooLong = ENAMETOOLONG;
const long kNameTaken = EEXIST;

long RenameNoReplace(const char* oldPath, const char* newPath) {
    if (std::strcmp(oldPath, newPath) == 0) {
        // The same path: done once the file is there, as MoveFileA has it.
        struct stat info{};
        return lstat(oldPath, &info) == 0 ? 0 : errno;
    }
    int error = RenameOnce(oldPath, newPath);
    if (error == EEXIST &&
        (NameOneFile(oldPath, newPath) || IsCaseOnlyChangeOfOneEntry(oldPath, newPath)))
        error = RenameThroughSpareName(oldPath, newPath);
    return error;
}

namespace {

// Renames `from` to `to`, two names of the batch's folder, through the folder's descriptor when
// it has one, else, or where the rename there cannot be made so, by path (RenameNoReplace): 0
// or the error, and in `byPath` whether the path took it.
int RenameInBatch(RenameBatch::Memory& memory, int folder, const char* from, const char* to,
                  bool& byPath) {
    byPath = false;
    if (folder >= 0) {
        const int error = RenameInFolder(folder, NameOf(from), NameOf(to));
        if (error == 0 || !memory.LeftToThePath(error))
            return error;
    }
    byPath = true;
    return static_cast<int>(RenameNoReplace(from, to));
}

} // namespace

long RenameIdentified(RenameBatch::Memory& memory, const char* oldPath, const char* newPath,
                      FileIdentity& identity, long& identityError) {
    // The identity is taken from the file under its new name, where the rename put it: whatever
    // the file system did to it on the way (fusefat gives it the rename's time) is in it.
    const int folder = memory.FolderOfBoth(oldPath, newPath);
    bool byPath = false;
    const int error = RenameInBatch(memory, folder, oldPath, newPath, byPath);
    if (error == 0)
        identityError = byPath ? GetFileIdentity(newPath, identity)
                               : IdentityInFolder(folder, NameOf(newPath), newPath, identity);
    return error;
}

// Deliberate: the look and the rename are two steps here, since POSIX renames only by name: a
// file swapped in between them is the one thing the check cannot see.
RenameBackResult RenameBackIfSame(RenameBatch::Memory& memory, const char* path,
                                  const char* oldPath, const FileIdentity& recorded,
                                  long& osError) {
    const int folder = memory.FolderOfBoth(path, oldPath);
    FileIdentity now;
    osError = folder >= 0 ? IdentityInFolder(folder, NameOf(path), path, now)
                          : GetFileIdentity(path, now);
    if (osError != 0)
        return RenameBackResult::refused;
    if (!IsSameFile(recorded, now))
        return RenameBackResult::replaced;
    bool byPath = false;
    osError = RenameInBatch(memory, folder, path, oldPath, byPath);
    return osError == 0 ? RenameBackResult::renamed : RenameBackResult::refused;
}

void SetCopyError(long error) { errno = static_cast<int>(error); }

} // namespace native

long GetFileIdentity(const char* path, FileIdentity& identity) {
    struct stat info{};
    if (path == nullptr || lstat(path, &info) != 0)
        return path == nullptr ? EINVAL : errno;
    IdentityOf(info, path, identity);
    return 0;
}

RenameBatch::RenameBatch() : m_memory(new Memory) {}

RenameBatch::~RenameBatch() { delete m_memory; }

} // namespace sys
