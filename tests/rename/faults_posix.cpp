// The rename run when the world changes under it between Browse and Start Change, or in the
// middle of a copy, on POSIX over real folders: a folder that no longer takes changes, sources
// that another process deleted or renamed, a copy destination that is a file, a file system
// that ends a kernel copy early. In every case no file is lost or overwritten, no partial copy
// stays, and the run stops with the failure message.
#include "run_fixture.h"
#include "support/child.h"
#include "support/photo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// ---- copy_file_range as some file systems answer it ---------------------------------------
// This test program's own copy_file_range stands in for the C library's, so that the copy
// under test meets the answers a file system may give. Off, it is the kernel's call.
namespace shortcopy {

enum class Mode { Off, StopsEarly, SourceCutShort };
std::atomic<Mode> g_mode{Mode::Off};
// SourceCutShort: the file (by inode) that another writer cuts to g_cutTo bytes as its copy
// begins.
ino_t g_cutInode = 0;
std::string g_cutPath;
off_t g_cutTo = 0;

} // namespace shortcopy

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length,
                        unsigned int flags) noexcept {
    using shortcopy::Mode;
    const Mode mode = shortcopy::g_mode.load();
    const bool first = mode != Mode::Off && lseek(in, 0, SEEK_CUR) == 0;
    if (mode == Mode::StopsEarly) {
        // A few bytes, then 0 long before the end: the answer is no end of file.
        if (!first)
            return 0;
        length = length < 4096 ? length : 4096;
    } else if (mode == Mode::SourceCutShort) {
        struct stat info{};
        if (fstat(in, &info) == 0 && info.st_ino == shortcopy::g_cutInode) {
            if (first && truncate(shortcopy::g_cutPath.c_str(), shortcopy::g_cutTo) != 0)
                return -1;
            return 0;
        }
    }
    return syscall(SYS_copy_file_range, in, inOffset, out, outOffset, length, flags);
}

namespace {

using renametest::ExpectedReport;
using renametest::FailureMessage;
using renametest::Files;
using renametest::Report;
using renametest::Session;
using testsupport::Photo;

struct ModeGuard {
    explicit ModeGuard(shortcopy::Mode mode) { shortcopy::g_mode = mode; }
    ~ModeGuard() { shortcopy::g_mode = shortcopy::Mode::Off; }
};

TEST(CopyEndedEarly, AKernelCopyThatStopsShortIsFinishedByReadAndWrite) {
    Session s;
    const Files photos = {{"a.jpg", Photo(300 * 1024, 1)}, {"b.jpg", Photo(70 * 1024 + 3, 2)}};
    for (const auto& [name, content] : photos)
        s.dir.Write(name, content);
    s.Select({"b.jpg", "a.jpg"});
    s.Set(IDC_HEADER, "trip");
    model::Click(s.dialog, IDC_COPY_RENAME);

    {
        const ModeGuard guard(shortcopy::Mode::StopsEarly);
        s.Start();
    }

    EXPECT_EQ(s.Folder("new"),
              (Files{{"trip0000.jpg", photos.at("a.jpg")}, {"trip0001.jpg", photos.at("b.jpg")}}));
    EXPECT_TRUE(s.Messages().empty());
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "2");
}

TEST(CopyEndedEarly, ASourceThatEndsShortOfItsSizeIsAFailedCopy) {
    Session s;
    const std::string a = Photo(50 * 1024, 3);
    const std::string b = Photo(200 * 1024, 4);
    s.dir.Write("a.jpg", a);
    s.dir.Write("b.jpg", b);
    s.Select({"a.jpg", "b.jpg"});
    s.Set(IDC_HEADER, "trip");
    model::Click(s.dialog, IDC_COPY_RENAME);
    struct stat info{};
    ASSERT_EQ(stat(s.Path("b.jpg").c_str(), &info), 0);
    shortcopy::g_cutInode = info.st_ino;
    shortcopy::g_cutPath = s.Path("b.jpg");
    shortcopy::g_cutTo = 1000;

    {
        const ModeGuard guard(shortcopy::Mode::SourceCutShort);
        s.Start();
    }

    // The copy of b.jpg holds fewer bytes than b.jpg had when its copy began: it is removed.
    EXPECT_EQ(s.Folder("new"), (Files{{"trip0000.jpg", a}}));
    EXPECT_EQ(s.Folder(), (Files{{"a.jpg", a}, {"b.jpg", b.substr(0, 1000)}}));
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0001.jpg")});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "1");
}

// ---- the folder changed after Browse --------------------------------------------------------

// Sets or clears the immutable flag (chattr +i); false with errno where the file system or the
// process cannot.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return done;
}

// Drops every effective capability of this process (root's override of permission bits among
// them); for a forked child only.
bool DropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (__user_cap_data_struct& part : data)
        part.effective = 0;
    return syscall(SYS_capset, &header, data) == 0;
}

const std::vector<std::string> kNames = {"a.jpg", "b.jpg", "c.jpg"};

Files Originals() {
    Files files;
    for (const std::string& name : kNames)
        files[name] = Session::ContentOf(name);
    return files;
}

TEST(FolderChangedAfterBrowse, AnImmutableFolderRefusesTheFirstRenameAndKeepsEveryFile) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy into an immutable destination" : "rename in place");
        Session s;
        s.Make(kNames);
        s.Select(kNames);
        s.Set(IDC_HEADER, "trip");
        const std::string folder = copy ? s.Path("dest") : s.dir.path();
        if (copy) {
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            s.dialog.m_strCopyDest = folder.c_str();
            model::Click(s.dialog, IDC_COPY_RENAME);
        }
        if (!SetImmutable(folder, true))
            GTEST_SKIP() << "cannot make a folder immutable here (" << std::strerror(errno)
                         << "): the file system or the process lacks the flag";
        struct Mutable {
            std::string path;
            ~Mutable() { SetImmutable(path, false); }
        } restore{folder};

        s.Start();
        SetImmutable(folder, false);

        EXPECT_EQ(s.Folder(), Originals());
        if (copy) {
            EXPECT_EQ(s.Folder("dest"), Files{});
        }
        EXPECT_EQ(Report(s), ExpectedReport("", "trip0000.jpg"));
    }
}

TEST(FolderChangedAfterBrowse, AReadOnlyFolderRefusesWithoutRootsOverride) {
    Session s;
    s.Make(kNames);
    s.Select(kNames);
    s.Set(IDC_HEADER, "trip");
    ASSERT_EQ(chmod(s.dir.path().c_str(), 0555), 0);

    const testsupport::ChildResult child = testsupport::RunInChild([&] {
        if (!DropCapabilities())
            return std::string("no capset: ") + std::strerror(errno);
        s.Start();
        return Report(s);
    });
    chmod(s.dir.path().c_str(), 0755);
    ASSERT_TRUE(child.exitedCleanly) << child.status;

    EXPECT_EQ(child.report, ExpectedReport("", "trip0000.jpg"));
    EXPECT_EQ(s.Folder(), Originals());
}

TEST(FolderChangedAfterBrowse, SourcesDeletedOrRenamedByAnotherProcessStopTheRunThere) {
    Session s;
    s.Make(kNames);
    s.Select(kNames);
    s.Set(IDC_HEADER, "trip");
    // Another process deletes b.jpg and renames c.jpg once Browse has listed them.
    const testsupport::ChildResult other = testsupport::RunInChild([&] {
        std::string report;
        if (unlink(s.Path("b.jpg").c_str()) != 0)
            report += "unlink failed ";
        if (rename(s.Path("c.jpg").c_str(), s.Path("c-moved.jpg").c_str()) != 0)
            report += "rename failed";
        return report;
    });
    ASSERT_TRUE(other.exitedCleanly && other.report.empty()) << other.report;

    s.Start();

    EXPECT_EQ(s.Folder(), (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")},
                                 {"c-moved.jpg", Session::ContentOf("c.jpg")}}));
    EXPECT_EQ(Report(s), ExpectedReport("1", "trip0001.jpg"));

    // The same list again in copy mode: the first source is gone too, nothing is copied.
    model::Click(s.dialog, IDC_COPY_RENAME);
    model::Reset();
    s.Start();
    EXPECT_EQ(s.Folder("new"), Files{});
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0000.jpg")});
}

TEST(FolderChangedAfterBrowse, ACopyDestinationThatIsAFileIsKeptAndTheRunStops) {
    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "the preset's destination" : "the default new");
        Session s;
        s.Make(kNames);
        s.Select(kNames);
        s.Set(IDC_HEADER, "trip");
        const std::string kept("a file, not a folder\0\xff", 22);
        s.dir.Write(preset ? "dest" : "new", kept);
        if (preset)
            s.dialog.m_strCopyDest = s.Path("dest").c_str();
        model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        Files expected = Originals();
        expected[preset ? "dest" : "new"] = kept;
        EXPECT_EQ(s.Folder(), expected);
        EXPECT_EQ(Report(s), ExpectedReport("", "trip0000.jpg"));
    }
}

} // namespace

// A folder that no longer takes changes after the run: the system refuses the undo's first
// rename back for a reason that is neither a taken name nor a missing file, and the undo says
// so in the system's own words. Once the folder takes changes again, the undo finishes.
TEST(FolderChangedAfterRun, AnUndoRefusedByTheSystemSaysWhyInItsOwnWords) {
    Session s;
    s.Make(kNames);
    s.Select(kNames);
    s.Set(IDC_HEADER, "trip");
    s.Start();
    const Files renamed = s.Folder();
    if (!SetImmutable(s.dir.path(), true))
        GTEST_SKIP() << "cannot make a folder immutable here (" << std::strerror(errno)
                     << "): the file system or the process lacks the flag";
    struct Mutable {
        std::string path;
        ~Mutable() { SetImmutable(path, false); }
    } restore{s.dir.path()};

    model::AnswerMessageBoxes({IDYES});
    s.dialog.OnUndo();
    SetImmutable(s.dir.path(), false);
    ASSERT_EQ(s.Messages().size(), 2u);
    EXPECT_EQ(s.Messages()[1],
              testsupport::UndoRefusedMessage("c.jpg", "trip0002.jpg", std::strerror(EPERM), 3));
    EXPECT_EQ(s.Folder(), renamed);
    EXPECT_EQ(s.Results(),
              (std::vector<std::string>{"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}));
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "3");

    model::AnswerMessageBoxes({IDYES});
    s.dialog.OnUndo();
    model::AnswerMessageBoxes({});
    EXPECT_EQ(s.Messages().size(), 3u);
    EXPECT_EQ(s.Folder(), Originals());
    EXPECT_TRUE(s.Results().empty());
}
