// The POSIX side of CFile::Rename and sys::CopyFileA: two names of one file, symbolic links,
// permission bits, and the fallbacks taken where the kernel or the file system refuses
// RENAME_NOREPLACE or copy_file_range.
#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system.h"
#include "platform/system/native.h"
#include "support/child.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Files = std::map<std::string, std::string>;
using testsupport::TempDir;

bool Renames(const std::string& oldPath, const std::string& newPath) {
    try {
        CFile::Rename(oldPath.c_str(), newPath.c_str());
    } catch (CFileException* error) {
        error->Delete();
        return false;
    }
    return true;
}

// Every entry of the folder, symbolic links and hidden names included.
std::map<std::string, std::string> Entries(const TempDir& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_symlink()
                            ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                            : testsupport::ReadFile(entry.path().string());
    }
    return entries;
}

// Checks that hold with or without the kernel's help, on a fresh folder. Returns what went
// wrong, empty when all held.
std::string CheckRenameAndCopy() {
    std::string wrong;
    auto expect = [&](bool held, const char* what) {
        if (!held)
            wrong += std::string(what) + "; ";
    };
    TempDir dir;
    dir.Write("a.jpg", "A");
    dir.Write("b.jpg", "B");
    expect(Renames(dir / "a.jpg", dir / "c.jpg"), "a plain rename");
    expect(!Renames(dir / "c.jpg", dir / "b.jpg"), "a rename onto an existing name fails");
    expect(!Renames(dir / "x.jpg", dir / "y.jpg"), "a rename of a missing file fails");
    expect(Entries(dir) == Files{{"b.jpg", "B"}, {"c.jpg", "A"}}, "the folder after renames");

    // The run's renames and the undo's, in one folder.
    {
        sys::RenameBatch batch;
        sys::FileIdentity identity;
        sys::FileIdentity unused;
        long identityError = -1;
        long osError = -1;
        expect(batch.Rename((dir / "b.jpg").c_str(), (dir / "d.jpg").c_str(), identity,
                            identityError) == 0 &&
                   identityError == 0,
               "a batch's rename");
        expect(batch.Rename((dir / "c.jpg").c_str(), (dir / "d.jpg").c_str(), unused,
                            identityError) == EEXIST,
               "a batch's rename onto an existing name fails");
        expect(batch.RenameBack((dir / "d.jpg").c_str(), (dir / "c.jpg").c_str(), identity,
                                osError) == sys::RenameBackResult::refused &&
                   osError == EEXIST,
               "a rename back onto an existing name fails");
        expect(batch.RenameBack((dir / "d.jpg").c_str(), (dir / "b.jpg").c_str(), identity,
                                osError) == sys::RenameBackResult::renamed,
               "a rename back");
        expect(Entries(dir) == Files{{"b.jpg", "B"}, {"c.jpg", "A"}}, "the folder after a batch");
    }

    std::string big(300 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i % 251);
    dir.Write("big.jpg", big);
    expect(sys::CopyFileA((dir / "big.jpg").c_str(), (dir / "copy.jpg").c_str(), TRUE) == TRUE,
           "a copy");
    expect(testsupport::ReadFile(dir / "copy.jpg") == big, "the copy's bytes");
    expect(sys::CopyFileA((dir / "b.jpg").c_str(), (dir / "copy.jpg").c_str(), TRUE) == FALSE,
           "a copy onto an existing name fails");
    expect(testsupport::ReadFile(dir / "copy.jpg") == big, "the existing file is kept");
    return wrong;
}

TEST(PosixRename, TwoNamesOfOneFileAndSymbolicLinksAreNeverLost) {
    struct LinkCase {
        const char* what;
        std::function<void(const TempDir&)> make;
        std::string oldName;
        std::string newName;
        bool renamed;
        Files after;
    };
    const LinkCase cases[] = {
        // A second hard link is a name of its own: never replaced, even by its own file.
        {"a hard link under the new name",
         [](const TempDir& d) { ASSERT_EQ(link((d / "a.jpg").c_str(), (d / "b.jpg").c_str()), 0); },
         "a.jpg",
         "b.jpg",
         false,
         {{"a.jpg", "A"}, {"b.jpg", "A"}}},
        // Another spelling of the same path names the same entry: done, nothing changes.
        {"another spelling of the same path",
         [](const TempDir&) {},
         "a.jpg",
         "./a.jpg",
         true,
         {{"a.jpg", "A"}}},
        {"a dangling symbolic link under the new name",
         [](const TempDir& d) { ASSERT_EQ(symlink("nowhere", (d / "b.jpg").c_str()), 0); },
         "a.jpg",
         "b.jpg",
         false,
         {{"a.jpg", "A"}, {"b.jpg", "-> nowhere"}}},
        {"a symbolic link is renamed, not its target",
         [](const TempDir& d) { ASSERT_EQ(symlink("a.jpg", (d / "l.jpg").c_str()), 0); },
         "l.jpg",
         "m.jpg",
         true,
         {{"a.jpg", "A"}, {"m.jpg", "-> a.jpg"}}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("a.jpg", "A");
        c.make(dir);
        EXPECT_EQ(Renames(dir / c.oldName, dir / c.newName), c.renamed);
        // No spare name from a two-step rename is left behind either.
        EXPECT_EQ(Entries(dir), c.after);
    }
}

// A run's renames are made in the folder its first file was found in. Another program moves
// that folder away during the run and puts another under its path, holding the same names:
// the run goes on renaming the files of its own folder, and the other folder's files, which
// the user never chose, are never touched; nor by the undo, which finds nothing of its own
// under that path.
TEST(PosixRenameBatch, StaysInTheFolderItBeganIn) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "photos").c_str(), 0755), 0);
    dir.Write("photos/a.jpg", "A");
    dir.Write("photos/b.jpg", "B");
    const std::string photos = dir / "photos/";
    sys::RenameBatch run;
    sys::FileIdentity first;
    sys::FileIdentity second;
    long identityError = -1;
    ASSERT_EQ(
        run.Rename((photos + "a.jpg").c_str(), (photos + "t1.jpg").c_str(), first, identityError),
        0);
    ASSERT_EQ(rename((dir / "photos").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "photos").c_str(), 0755), 0);
    dir.Write("photos/b.jpg", "someone else's");
    dir.Write("photos/t1.jpg", "someone else's too");

    EXPECT_EQ(
        run.Rename((photos + "b.jpg").c_str(), (photos + "t2.jpg").c_str(), second, identityError),
        0);
    EXPECT_EQ(identityError, 0);
    EXPECT_EQ(testsupport::ReadFile(dir / "moved/t1.jpg"), "A");
    EXPECT_EQ(testsupport::ReadFile(dir / "moved/t2.jpg"), "B");
    EXPECT_FALSE(std::filesystem::exists(dir / "moved/b.jpg"));

    sys::RenameBatch undo;
    long osError = -1;
    EXPECT_EQ(
        undo.RenameBack((photos + "t2.jpg").c_str(), (photos + "b.jpg").c_str(), second, osError),
        sys::RenameBackResult::refused);
    EXPECT_EQ(osError, ENOENT);
    EXPECT_EQ(
        undo.RenameBack((photos + "t1.jpg").c_str(), (photos + "a.jpg").c_str(), first, osError),
        sys::RenameBackResult::replaced);
    EXPECT_EQ(testsupport::ReadFile(dir / "photos/b.jpg"), "someone else's");
    EXPECT_EQ(testsupport::ReadFile(dir / "photos/t1.jpg"), "someone else's too");
    EXPECT_FALSE(std::filesystem::exists(dir / "photos/t2.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "photos/a.jpg"));
}

TEST(PosixCopy, KeepsThePermissionBits) {
    // A umask that would take bits away is no reason for the copy to lose them.
    struct Umask {
        mode_t saved = umask(077);
        ~Umask() { umask(saved); }
    } strictUmask;
    for (const mode_t mode : {mode_t{0640}, mode_t{0444}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        dir.Write("source.jpg", "S");
        ASSERT_EQ(chmod((dir / "source.jpg").c_str(), mode), 0);
        ASSERT_TRUE(sys::CopyFileA((dir / "source.jpg").c_str(), (dir / "copy.jpg").c_str(), TRUE));
        struct stat info{};
        ASSERT_EQ(stat((dir / "copy.jpg").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(testsupport::ReadFile(dir / "copy.jpg"), "S");
    }
}

// Runs the checks in a child process whose kernel answers renameat2 with EINVAL (a file
// system that refuses RENAME_NOREPLACE) and copy_file_range with ENOSYS, so that the link
// and the read-and-write paths are the ones taken.
TEST(PosixFallbacks, RenameAndCopyHoldWithoutTheKernelsHelp) {
#if defined(__x86_64__)
    const unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned arch = AUDIT_ARCH_AARCH64;
#else
    GTEST_SKIP() << "no system call filter for this architecture";
    const unsigned arch = 0;
#endif
    const testsupport::ChildResult child = testsupport::RunInChild([&] {
        struct sock_filter rules[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_copy_file_range, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program = {static_cast<unsigned short>(sizeof(rules) / sizeof(rules[0])),
                                     rules};
        std::string wrong;
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            wrong = "skip: no system call filter here";
        } else if (syscall(SYS_renameat2, AT_FDCWD, "/nonexistent-a", AT_FDCWD, "/nonexistent-b",
                           0) != -1 ||
                   errno != EINVAL) {
            wrong = "the filter did not take";
        } else {
            wrong = CheckRenameAndCopy();
        }
        return wrong;
    });
    ASSERT_TRUE(child.exitedCleanly) << child.status;
    const std::string& report = child.report;
    if (report.rfind("skip:", 0) == 0)
        GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    // And the same checks with the kernel's help, in this process.
    EXPECT_EQ(CheckRenameAndCopy(), "");
}

// The name a case-only rename passes through: the file's own, marked, its extension kept; cut
// to fit the name and path limits, never inside a character.
TEST(CaseChangeName, IsTheFilesOwnNameMarkedAndFitsTheLimits) {
    const size_t maxName = static_cast<size_t>(sys::kMaxNameBytes);
    const std::string e = "\xc3\xa9"; // é, two bytes in UTF-8
    std::string accented;
    while (accented.size() + e.size() <= maxName)
        accented += e;
    // A folder that leaves room for 20 bytes of name, in names within the name limit.
    const size_t deepSize = static_cast<size_t>(sys::kMaxPathBytes) - 20;
    std::string deep = "/";
    while (deep.size() + 101 < deepSize)
        deep += std::string(100, 'd') + "/";
    deep += std::string(deepSize - deep.size() - 1, 'd') + "/";
    struct Case {
        const char* what;
        std::string folder;
        std::string name;
        std::string marked;
    };
    const Case cases[] = {
        {"a camera's photo", "/card/DCIM/", "IMG_0001.JPG", "/card/DCIM/IMG_0001~orvane-7.JPG"},
        {"only the last extension is kept", "", "trip.tar.GZ", "trip.tar~orvane-7.GZ"},
        {"no extension", "", "README", "README~orvane-7"},
        {"a hidden name's dot is no extension", "", ".Profile", ".Profile~orvane-7"},
        {"a name at the limit: its stem is cut", "", std::string(maxName - 4, 'a') + ".JPG",
         std::string(maxName - 4 - 9, 'a') + "~orvane-7.JPG"},
        // After "x", each é starts at an odd offset: the cut at 242 bytes would fall inside one.
        {"a cut between characters, not inside one", "", "x" + accented + ".jpg",
         "x" + accented.substr(0, maxName - 4 - 9 - 2) + "~orvane-7.jpg"},
        {"a folder near the path limit", deep, "IMG_0001.JPG", deep + "IMG_000~orvane-7.JPG"},
        {"an extension too long for the mark", "", "a." + std::string(maxName - 2, 'x'), "~7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string marked = sys::native::CaseChangeName(c.folder, c.name, 7);
        EXPECT_EQ(marked, c.marked);
        EXPECT_TRUE(sys::FitsPathLimits(marked.c_str())) << marked.size();
    }
}

} // namespace
