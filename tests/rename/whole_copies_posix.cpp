// What a user relies on when the run is cut short or meets odd files, on POSIX over real
// folders: a copy run killed half-way through a file leaves nothing but whole copies under the
// names it gives; a FIFO among the sources ends the run instead of hanging it; and on a file
// system with neither a no-replace rename nor hard links (FAT or exFAT over FUSE, as camera
// cards are mounted) every file is renamed or copied and an existing name is still never
// replaced.
#include "platform/system.h"
#include "platform/system/native.h"
#include "run_fixture.h"
#include "support/child.h"
#include "support/photo.h"
#include "support/run_clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using renametest::ExpectedReport;
using renametest::Files;
using renametest::Report;
using renametest::Session;
using testsupport::Photo;

// The files of a folder under the names a run gives: hidden spares left out.
Files Visible(const Files& files) {
    Files visible;
    for (const auto& [name, content] : files)
        if (name.empty() || name[0] != '.')
            visible[name] = content;
    return visible;
}

// Each file by the source it equals, or by its size where it equals none: a short report of
// large files.
std::map<std::string, std::string> Described(const Files& files, const Files& sources) {
    std::map<std::string, std::string> described;
    for (const auto& [name, content] : files) {
        described[name] = std::to_string(content.size()) + " bytes, like no source";
        for (const auto& [source, bytes] : sources)
            if (content == bytes)
                described[name] = source;
    }
    return described;
}

// Makes this process's kernel answer the system calls with the error values given: a file
// system that lacks what they ask for. For a forked child only. False when the filter cannot
// be set here.
bool RefuseSystemCalls(const std::vector<std::pair<long, int>>& refusals) {
#if defined(__x86_64__)
    const unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::vector<sock_filter> rules = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
    };
    for (const auto& [call, error] : refusals) {
        rules.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        rules.push_back(
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)));
    }
    rules.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    struct sock_fprog program = {static_cast<unsigned short>(rules.size()), rules.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// ---- a copy run killed half-way through a file ---------------------------------------------

// The child kills itself once the spare of entry g_killAtSpare has its first piece written:
// the run dies there as under SIGKILL from outside, at a point the test chose.
int g_killAtSpare = 0;
void KillAtAChosenSparesFirstWrite(const char* path, long long) {
    static std::vector<std::string> spares;
    if (spares.empty() || spares.back() != path)
        spares.push_back(path);
    if (static_cast<int>(spares.size()) == g_killAtSpare + 1)
        raise(SIGKILL);
}

// A run copies in batches of kBatch files (its clock, driven here, makes each batch's half
// second last that many copies) and is killed inside the second batch, at its first file or
// at its last: the first batch's copies are whole under their names, no other name is given,
// and no more spares are left than one batch holds.
TEST(CopyKilled, LeavesWholeCopiesUnderTheirNamesAndAtMostOneBatchOfSpares) {
    constexpr int kBatch = 2;
    struct Way {
        const char* what;
        std::vector<std::pair<long, int>> refusals; // what the child's kernel refuses
    };
    const Way ways[] = {
        {"kernel copy", {}},
        {"read and write", {{SYS_copy_file_range, ENOSYS}}},
        // As FUSE FAT and exFAT: the final name can only be reserved, and a reservation made
        // before the spare is whole would be left as an empty file under the name.
        {"no no-replace rename nor links",
         {{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}}},
    };
    for (const Way& way : ways) {
        for (const int killAt : {kBatch, 2 * kBatch - 1}) {
            SCOPED_TRACE(std::string(way.what) + ", killed in the spare of entry " +
                         std::to_string(killAt));
            Session s;
            // Larger than one piece of either way of copying, so the kill falls inside a file.
            const Files photos = {{"a.mov", Photo((5 << 20) + 11, 1)},
                                  {"b.mov", Photo((5 << 20) + 333, 2)},
                                  {"c.mov", Photo((5 << 20) + 7, 3)},
                                  {"d.mov", Photo((5 << 20) + 1001, 4)},
                                  {"e.mov", Photo((1 << 20) + 5, 5)}};
            for (const auto& [name, content] : photos)
                s.dir.Write(name, content);
            s.Select({"a.mov", "b.mov", "c.mov", "d.mov", "e.mov"});
            s.Set(IDC_HEADER, "t");
            s.Set(IDC_EXT_NAME, "*.mov");
            model::Click(s.dialog, IDC_COPY_RENAME);

            const testsupport::ChildResult child = testsupport::RunInChild([&] {
                if (!way.refusals.empty() && !RefuseSystemCalls(way.refusals))
                    return std::string("no system call filter here");
                const testsupport::SteppedRunClock clock(std::chrono::milliseconds(500) / kBatch);
                g_killAtSpare = killAt;
                sys::native::testing::g_afterCopyWrite = KillAtAChosenSparesFirstWrite;
                s.Start();
                return std::string("the run ended: ") + Report(s);
            });
            ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL)
                << child.status << " " << child.report;

            // The first batch is whole under its names; the second has no name the run gives;
            // the sources stay.
            const Files copies = s.Folder("new");
            EXPECT_EQ(Described(Visible(copies), photos),
                      (std::map<std::string, std::string>{{"t0000.mov", "a.mov"},
                                                          {"t0001.mov", "b.mov"}}));
            EXPECT_LE(copies.size() - Visible(copies).size(), static_cast<size_t>(kBatch))
                << ::testing::PrintToString(Described(copies, photos));
            EXPECT_EQ(Described(s.Folder(), photos),
                      (std::map<std::string, std::string>{{"a.mov", "a.mov"},
                                                          {"b.mov", "b.mov"},
                                                          {"c.mov", "c.mov"},
                                                          {"d.mov", "d.mov"},
                                                          {"e.mov", "e.mov"}}));
        }
    }
}

// ---- a FIFO among the sources ----------------------------------------------------------------

TEST(SpecialSource, AFifoIsAFailedCopyAndIsRenamedLikeAnyEntry) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy mode" : "rename mode");
        Session s;
        s.Make({"a.jpg", "c.jpg"});
        ASSERT_EQ(mkfifo(s.Path("b.jpg").c_str(), 0644), 0);
        s.Select({"a.jpg", "b.jpg", "c.jpg"});
        s.Set(IDC_HEADER, "trip");
        if (copy)
            model::Click(s.dialog, IDC_COPY_RENAME);

        // A run that waits on the FIFO would never end: the child is stopped after a while, and
        // the test fails rather than hangs.
        const testsupport::ChildResult child = testsupport::RunInChild([&] {
            alarm(30);
            s.Start();
            return Report(s);
        });
        ASSERT_TRUE(child.exitedCleanly) << "the run did not end: status " << child.status;

        if (copy) {
            EXPECT_EQ(child.report, ExpectedReport("1", "trip0001.jpg"));
            EXPECT_EQ(s.Folder("new"), (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")}}));
            EXPECT_EQ(s.Folder(), (Files{{"a.jpg", Session::ContentOf("a.jpg")},
                                         {"c.jpg", Session::ContentOf("c.jpg")}}));
        } else {
            // A rename does not open the file: the FIFO gets its new name like the others.
            EXPECT_EQ(child.report, ExpectedReport("3"));
            struct stat info{};
            EXPECT_EQ(lstat(s.Path("trip0001.jpg").c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            EXPECT_EQ(s.Folder(), (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")},
                                         {"trip0002.jpg", Session::ContentOf("c.jpg")}}));
        }
    }
}

// ---- a file system with neither a no-replace rename nor hard links ---------------------------

// One run over a fresh folder `root` (whose subfolder "dest" is the copy destination): what it
// starts with, what it does, and the folders and report it leaves.
struct NoLinksCase {
    const char* what;
    Files before;     // in root
    Files destBefore; // in root/dest, made when not empty
    std::vector<std::string> selected;
    bool copy;
    bool extOnly;
    Files after;
    Files destAfter;
    std::string report;
};

const std::string kA = "a's bytes";
const std::string kB = "b's bytes, longer";
const std::string kC = "c";
const std::string kTaken = "another photo already there";

std::vector<NoLinksCase> NoLinksCases(bool foldsCase) {
    std::vector<NoLinksCase> cases = {
        {"every file is renamed",
         {{"a.jpg", kA}, {"b.jpg", kB}, {"c.jpg", kC}},
         {},
         {"a.jpg", "b.jpg", "c.jpg"},
         false,
         false,
         {{"trip0000.jpg", kA}, {"trip0001.jpg", kB}, {"trip0002.jpg", kC}},
         {},
         ExpectedReport("3")},
        {"an existing name is never replaced by a rename",
         {{"a.jpg", kA}, {"b.jpg", kB}, {"trip0001.jpg", kTaken}},
         {},
         {"a.jpg", "b.jpg"},
         false,
         false,
         {{"trip0000.jpg", kA}, {"b.jpg", kB}, {"trip0001.jpg", kTaken}},
         {},
         ExpectedReport("1", "trip0001.jpg")},
        {"every file is copied, whatever mode bits the file system holds",
         {{"a.jpg", kA}, {"b.jpg", kB}},
         {},
         {"a.jpg", "b.jpg"},
         true,
         false,
         {{"a.jpg", kA}, {"b.jpg", kB}},
         {{"trip0000.jpg", kA}, {"trip0001.jpg", kB}},
         ExpectedReport("2")},
        {"an existing name is never replaced by a copy",
         {{"a.jpg", kA}, {"b.jpg", kB}},
         {{"trip0001.jpg", kTaken}},
         {"a.jpg", "b.jpg"},
         true,
         false,
         {{"a.jpg", kA}, {"b.jpg", kB}},
         {{"trip0000.jpg", kA}, {"trip0001.jpg", kTaken}},
         ExpectedReport("1", "trip0001.jpg")},
    };
    if (foldsCase) {
        // The new name is the old file's own under another spelling.
        cases.push_back({"a case-only change",
                         {{"IMG_1.JPG", kA}, {"IMG_2.JPG", kB}},
                         {},
                         {"IMG_1.JPG", "IMG_2.JPG"},
                         false,
                         true,
                         {{"IMG_1.jpg", kA}, {"IMG_2.jpg", kB}},
                         {},
                         ExpectedReport("2")});
    }
    return cases;
}

// Makes the folder a case runs in, inside the session's folder: its path relative to the
// session's folder, or empty with the reason it cannot be made here. `keep` holds what must
// last while the case runs (a mount), and goes before the session's folder does.
using MakeRoot =
    std::function<std::string(Session&, std::shared_ptr<void>& keep, std::string& why)>;

// Runs every case in a child process over a fresh folder, after `refuse` has set up the child
// (false: it cannot be set up here, and the test is skipped).
void RunNoLinksCases(const std::vector<NoLinksCase>& cases, const MakeRoot& makeRoot,
                     const std::function<bool()>& refuse) {
    for (const NoLinksCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::shared_ptr<void> keep;
        std::string why;
        const std::string root = makeRoot(s, keep, why);
        if (root.empty())
            GTEST_SKIP() << why;
        for (const auto& [name, content] : c.before)
            s.dir.Write(root + "/" + name, content);
        if (!c.destBefore.empty()) {
            ASSERT_EQ(mkdir(s.Path(root + "/dest").c_str(), 0755), 0);
            for (const auto& [name, content] : c.destBefore)
                s.dir.Write(root + "/dest/" + name, content);
        }
        s.Select(c.selected);
        s.Set(IDC_DIRECTORY, s.Path(root));
        s.Set(IDC_HEADER, "trip");
        if (c.extOnly) {
            s.Set(IDC_EXT_NAME, "*.jpg");
            model::Click(s.dialog, IDC_EXT_ONLY);
        }
        if (c.copy) {
            s.dialog.m_strCopyDest = s.Path(root + "/dest").c_str();
            model::Click(s.dialog, IDC_COPY_RENAME);
        }

        const testsupport::ChildResult child = testsupport::RunInChild([&] {
            // Bits the umask takes away, so that the copy must set the mode again.
            umask(077);
            if (!refuse())
                return std::string("skip: no system call filter here");
            s.Start();
            return Report(s);
        });
        ASSERT_TRUE(child.exitedCleanly) << child.status;
        if (child.report.rfind("skip:", 0) == 0)
            GTEST_SKIP() << child.report;

        EXPECT_EQ(child.report, c.report);
        EXPECT_EQ(s.Folder(root), c.after);
        if (c.copy) {
            // No spare is left behind either.
            EXPECT_EQ(s.Folder(root + "/dest"), c.destAfter);
        }
    }
}

TEST(NoHardLinks, AFolderRefusingTheFlagAndLinksStillTakesEveryRenameAndCopy) {
    // As FUSE FAT and exFAT answer: the no-replace flag is invalid, a hard link not permitted,
    // and permission bits cannot be set.
    RunNoLinksCases(
        NoLinksCases(false),
        [](Session& s, std::shared_ptr<void>&, std::string& why) {
            if (mkdir(s.Path("card").c_str(), 0755) == 0)
                return std::string("card");
            why = std::strerror(errno);
            return std::string();
        },
        [] {
            return RefuseSystemCalls({{SYS_renameat2, EINVAL},
                                      {SYS_link, EPERM},
                                      {SYS_linkat, EPERM},
                                      {SYS_fchmod, ENOSYS}});
        });
}

// A card image, made by mkfs and mounted through FUSE at "card" in the session's folder: FAT
// by fusefat, or exFAT by exfat-fuse, as a camera card is mounted where the kernel's own
// drivers are not used. The FUSE program runs in the foreground as this process's child, so
// that an unmount is over only once it has ended and written everything to the image; it is
// unmounted when the card goes, a failed test's included.
class FuseCard {
public:
    enum Kind { kFat, kExfat };

    FuseCard(const Session& s, Kind kind)
        : m_kind(kind), m_image(s.Path("card.img")), m_mount(s.Path("card")) {
        const char* const tools = kind == kFat ? "command -v mkfs.vfat && command -v fusefat && "
                                                 "command -v fsck.vfat"
                                               : "command -v mkfs.exfat && command -v "
                                                 "mount.exfat-fuse && command -v fsck.exfat";
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
            return;
        }
        if (Shell("{ " + std::string(tools) + "; } >/dev/null") != 0) {
            m_why = kind == kFat ? "mkfs.vfat, fsck.vfat (dosfstools) or fusefat is not installed"
                                 : "mkfs.exfat, fsck.exfat (exfatprogs) or exfat-fuse is not "
                                   "installed";
            return;
        }
        const int fd = open(m_image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool sized = fd >= 0 && ftruncate(fd, 32 << 20) == 0;
        if (fd >= 0)
            close(fd);
        if (!sized || mkdir(m_mount.c_str(), 0755) != 0 ||
            Shell((kind == kFat ? "mkfs.vfat '" : "mkfs.exfat '") + m_image +
                  "' >/dev/null 2>&1") != 0) {
            m_why = "cannot make the card's image";
            return;
        }
        // exfat-fuse run by root mounts only a block device: the image is given a loop device.
        if (kind == kExfat && geteuid() == 0) {
            const testsupport::ChildRun loop = testsupport::RunCapturing(
                "/bin/sh", {"-c", kSbinPath + "losetup -f --show '" + m_image + "' 2>&1"}, {});
            if (loop.status != 0 || loop.output.rfind("/dev/", 0) != 0) {
                m_why = "exfat-fuse run by root needs a loop device, and losetup made none: " +
                        loop.output;
                return;
            }
            m_device = loop.output.substr(0, loop.output.find('\n'));
        }
        Mount();
    }
    ~FuseCard() {
        Unmount();
        if (!m_device.empty())
            Shell("losetup -d '" + m_device + "'");
    }
    FuseCard(const FuseCard&) = delete;
    FuseCard& operator=(const FuseCard&) = delete;

    bool Mounted() const { return m_program > 0; }
    const std::string& Why() const { return m_why; }

    // Mounts the image again (after Unmount): true once it is mounted.
    bool Mount() {
        // -f (fusefat) and -d (exfat-fuse) keep the program in the foreground.
        const std::string command =
            (m_kind == kFat ? "exec fusefat -f -o rw+ '" : "exec mount.exfat-fuse -d '") +
            (m_device.empty() ? m_image : m_device) + "' '" + m_mount + "' >/dev/null 2>&1";
        const pid_t program = fork();
        if (program == 0) {
            execl("/bin/sh", "sh", "-c", (kSbinPath + command).c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (program < 0) {
            m_why = std::string("cannot start the FUSE program: ") + std::strerror(errno);
            return false;
        }
        // The mount is there once the folder is FUSE's; a program that ends first failed.
        for (int wait = 0; wait < 6000; ++wait) {
            struct statfs system{};
            if (statfs(m_mount.c_str(), &system) == 0 && system.f_type == kFuseSuperMagic) {
                m_program = program;
                return true;
            }
            int status = 0;
            if (waitpid(program, &status, WNOHANG) == program) {
                m_why = "the FUSE program cannot mount here (exit status " +
                        std::to_string(status) + ")";
                return false;
            }
            usleep(10 * 1000);
        }
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        m_why = "the card was not mounted within a minute";
        return false;
    }

    // Unmounts and waits for the FUSE program to end: true when it was mounted and the
    // unmount was clean.
    bool Unmount() {
        if (m_program <= 0)
            return false;
        const bool clean = Shell("fusermount3 -u '" + m_mount + "' 2>/dev/null || fusermount -u '" +
                                 m_mount + "' 2>/dev/null") == 0;
        if (!clean) {
            Shell("umount -l '" + m_mount + "' 2>/dev/null");
            kill(m_program, SIGKILL);
        }
        waitpid(m_program, nullptr, 0);
        m_program = -1;
        return clean;
    }

    // The file system checker's verdict on the unmounted image, without a repair: empty when
    // it found the image clean, else what it said.
    std::string Check() const {
        const testsupport::ChildRun check = testsupport::RunCapturing(
            "/bin/sh",
            {"-c", kSbinPath + (m_kind == kFat ? "fsck.vfat -n '" : "fsck.exfat -n '") + m_image +
                       "' 2>&1"},
            {});
        return check.status == 0 ? std::string() : check.output;
    }

private:
    static constexpr long kFuseSuperMagic = 0x65735546;
    static inline const std::string kSbinPath = "PATH=$PATH:/sbin:/usr/sbin; ";
    static int Shell(const std::string& command) {
        return std::system((kSbinPath + command).c_str());
    }

    Kind m_kind;
    std::string m_image;
    std::string m_mount;
    std::string m_device; // the loop device the image is mounted from, if any
    std::string m_why;
    pid_t m_program = -1;
};

TEST(NoHardLinks, AFatCardOverFuseTakesEveryRenameAndCopy) {
    RunNoLinksCases(
        NoLinksCases(true),
        [](Session& s, std::shared_ptr<void>& keep, std::string& why) {
            auto card = std::make_shared<FuseCard>(s, FuseCard::kFat);
            if (!card->Mounted()) {
                why = card->Why();
                return std::string();
            }
            keep = card;
            return std::string("card");
        },
        [] { return true; });
}

// ---- a name taken at the last moment ---------------------------------------------------------

// The stranger of a test: once the run comes to rename a file to its `g_strangerAt`-th name
// (counting from 0), another program tries to write a photo of its own under that name, as a
// camera or a second copy would, each time the run is about to rename the file there: the
// moments a look before the rename would miss. Whether it got in is kept for the test.
int g_strangerAt = 0;
std::vector<std::string> g_names;
bool g_strangerTookIt = false;
const std::string kStranger = "the stranger's own photo";
void TakeTheNameAsAStranger(const char* path) {
    const char* name = std::strrchr(path, '/');
    if (std::strncmp(name == nullptr ? path : name + 1, "trip", 4) != 0)
        return;
    if (g_names.empty() || g_names.back() != path)
        g_names.push_back(path);
    if (static_cast<int>(g_names.size()) != g_strangerAt + 1 || g_strangerTookIt)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    g_strangerTookIt =
        write(fd, kStranger.data(), kStranger.size()) == static_cast<ssize_t>(kStranger.size());
    close(fd);
}

// Where the file system has neither a no-replace rename nor hard links, a name another program
// takes just before the rename is never replaced: where the file system refuses a rename onto
// a taken name (fusefat from 0.3 on), the run stops there and the stranger's photo stays;
// where it replaces (exFAT, or a folder refusing the flag and links), the name's reservation
// keeps the stranger out and the run goes on. Both at the first rename on the mount, where
// the backend learns which kind it is, and at the second, where it knows.
TEST(NoHardLinks, ANameTakenJustBeforeTheRenameIsNeverReplaced) {
    struct Place {
        const char* what;
        std::function<std::shared_ptr<FuseCard>(Session&)> card; // null: a plain folder
    };
    const Place places[] = {
        {"a folder refusing the flag and links", nullptr},
        {"a FAT card over FUSE",
         [](Session& s) { return std::make_shared<FuseCard>(s, FuseCard::kFat); }},
        {"an exFAT card over FUSE",
         [](Session& s) { return std::make_shared<FuseCard>(s, FuseCard::kExfat); }},
    };
    for (const Place& place : places) {
        for (const bool copy : {false, true}) {
            for (const int at : {0, 1}) {
                SCOPED_TRACE(std::string(place.what) + (copy ? ", a copy" : ", a rename") +
                             ", the stranger at trip000" + std::to_string(at) + ".jpg");
                Session s;
                std::shared_ptr<FuseCard> card;
                if (place.card) {
                    card = place.card(s);
                    if (!card->Mounted())
                        GTEST_SKIP() << card->Why();
                } else {
                    ASSERT_EQ(mkdir(s.Path("card").c_str(), 0755), 0);
                }
                const Files photos = {{"a.jpg", kA}, {"b.jpg", kB}, {"c.jpg", kC}};
                for (const auto& [name, content] : photos)
                    s.dir.Write("card/" + name, content);
                ASSERT_EQ(mkdir(s.Path("card/dest").c_str(), 0755), 0);
                s.Select({"a.jpg", "b.jpg", "c.jpg"});
                s.Set(IDC_DIRECTORY, s.Path("card"));
                s.Set(IDC_HEADER, "trip");
                if (copy) {
                    s.dialog.m_strCopyDest = s.Path("card/dest").c_str();
                    model::Click(s.dialog, IDC_COPY_RENAME);
                }

                const testsupport::ChildResult child = testsupport::RunInChild([&] {
                    if (!place.card &&
                        !RefuseSystemCalls(
                            {{SYS_renameat2, EINVAL}, {SYS_link, EPERM}, {SYS_linkat, EPERM}}))
                        return std::string("skip: no system call filter here");
                    g_strangerAt = at;
                    sys::native::testing::g_beforeNaming = TakeTheNameAsAStranger;
                    s.Start();
                    return std::string(g_strangerTookIt ? "took it\n" : "was kept out\n") +
                           Report(s);
                });
                ASSERT_TRUE(child.exitedCleanly) << child.status;
                if (child.report.rfind("skip:", 0) == 0)
                    GTEST_SKIP() << child.report;
                ASSERT_TRUE(child.report.rfind("took it\n", 0) == 0 ||
                            child.report.rfind("was kept out\n", 0) == 0)
                    << "the stranger never met a rename: " << child.report;
                const bool took = child.report.rfind("took it\n", 0) == 0;
                const std::string report = child.report.substr(child.report.find('\n') + 1);
                if (!copy && at == 0)
                    std::printf("note: on %s the stranger %s\n", place.what,
                                took ? "took the name (the file system refuses taken names)"
                                     : "was kept out by the reservation");

                // The names the run gave before the stranger's, and the stranger's photo
                // under its name, or every name the run's where the stranger was kept out.
                const std::string taken = "trip000" + std::to_string(at) + ".jpg";
                Files given;
                const char* const sources[] = {"a.jpg", "b.jpg", "c.jpg"};
                for (int i = 0; i < 3 && (!took || i < at); ++i)
                    given["trip000" + std::to_string(i) + ".jpg"] = photos.at(sources[i]);
                if (took)
                    given[taken] = kStranger;
                Files left = copy ? photos : Files{};
                for (int i = copy ? 3 : took ? at : 3; i < 3; ++i)
                    left[sources[i]] = photos.at(sources[i]);
                // (No count is shown where no file was renamed.)
                EXPECT_EQ(report, took ? ExpectedReport(at == 0 ? "" : std::to_string(at), taken)
                                       : ExpectedReport("3"));
                if (copy) {
                    EXPECT_EQ(s.Folder("card/dest"), given);
                    EXPECT_EQ(Visible(s.Folder("card")), left);
                } else {
                    given.insert(left.begin(), left.end());
                    EXPECT_EQ(Visible(s.Folder("card")), given);
                }
                // A plain folder replaces on rename: only the reservation keeps it whole.
                if (!place.card) {
                    EXPECT_FALSE(took);
                }
            }
        }
    }
}

// Copies onto a card as a camera's photos are kept: 400, by hundreds in the folders
// DCIM/100ORVAN to DCIM/103ORVAN, each folder several directory clusters of names (fusefat's
// time grows much faster than its folder: 100 copies into one take seconds, 400 minutes).
TEST(NoHardLinks, FourHundredCopiesOntoAFatCardLeaveItCleanAndEveryFileWhole) {
    Session s;
    FuseCard card(s, FuseCard::kFat);
    if (!card.Mounted())
        GTEST_SKIP() << card.Why();
    ASSERT_EQ(mkdir(s.Path("card/DCIM").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(s.Path("photos").c_str(), 0755), 0);
    std::map<std::string, Files> expected; // by folder: each copy's name and bytes
    for (int i = 0; i < 400; ++i) {
        char source[32];
        char folder[32];
        char copy[32];
        std::snprintf(source, sizeof(source), "IMG_%04d.JPG", i);
        std::snprintf(folder, sizeof(folder), "card/DCIM/%03dORVAN", 100 + i / 100);
        std::snprintf(copy, sizeof(copy), "t%04d.jpg", i);
        // Distinct bytes and sizes, so that one file's bytes in another's place would show.
        const std::string content = Photo(static_cast<size_t>(1500 + i * 7), i + 1);
        s.dir.Write(std::string("photos/") + source, content);
        if (expected[folder].empty()) {
            ASSERT_EQ(mkdir(s.Path(folder).c_str(), 0755), 0);
        }
        expected[folder][copy] = content;
        const std::string to = s.Path(std::string(folder) + "/" + copy);
        ASSERT_TRUE(
            sys::CopyFileA(s.Path(std::string("photos/") + source).c_str(), to.c_str(), TRUE))
            << source << " to " << to << ": " << std::strerror(errno);
    }
    // A name that is taken is still refused, and what it holds is kept.
    EXPECT_FALSE(sys::CopyFileA(s.Path("photos/IMG_0001.JPG").c_str(),
                                s.Path("card/DCIM/100ORVAN/t0000.jpg").c_str(), TRUE));

    // What is on the image: clean for the checker, and every copy whole, and no spare left,
    // once mounted again.
    ASSERT_TRUE(card.Unmount());
    EXPECT_EQ(card.Check(), "");
    ASSERT_TRUE(card.Mount()) << card.Why();
    for (const auto& [folder, files] : expected) {
        SCOPED_TRACE(folder);
        const Files after = s.Folder(folder);
        EXPECT_TRUE(after == files) << ::testing::PrintToString(Described(after, files));
    }
}

TEST(NoHardLinks, ACaseOnlyRenameOnAnExfatCardOverFuse) {
    Session s;
    FuseCard card(s, FuseCard::kExfat);
    if (!card.Mounted())
        GTEST_SKIP() << card.Why();
    const Files photos = {{"IMG_0001.JPG", Photo(3000, 1)}, {"IMG_0002.JPG", Photo(3001, 2)}};
    for (const auto& [name, content] : photos)
        s.dir.Write("card/" + name, content);
    s.Select({"IMG_0001.JPG", "IMG_0002.JPG"});
    s.Set(IDC_DIRECTORY, s.Path("card"));
    s.Set(IDC_EXT_NAME, "*.jpg");
    model::Click(s.dialog, IDC_EXT_ONLY);

    s.Start();

    EXPECT_EQ(Report(s), ExpectedReport("2"));
    // Each under its new spelling, and nothing under the name it went through.
    EXPECT_EQ(s.Folder("card"), (Files{{"IMG_0001.jpg", photos.at("IMG_0001.JPG")},
                                       {"IMG_0002.jpg", photos.at("IMG_0002.JPG")}}));
    ASSERT_TRUE(card.Unmount());
    EXPECT_EQ(card.Check(), "");
}

// The undo on a FAT card through FUSE, whose inode numbers say nothing: fusefat gives a file a
// new one once the kernel has forgotten it, and may then give the time of its rename for its
// modification time, so the undo tells its files there by volume, size and modification time,
// the rename's time counting as the file's. The photos are months old, as a camera's are. Every
// file goes back after the kernel forgot them all, and a stranger of another size under a
// recorded new name is left alone.
TEST(NoHardLinks, TheUndoOnAFatCardTellsItsFilesBySizeAndTime) {
    for (const bool stranger : {false, true}) {
        SCOPED_TRACE(stranger ? "a stranger under trip0001.jpg" : "every file back");
        Session s;
        FuseCard card(s, FuseCard::kFat);
        if (!card.Mounted())
            GTEST_SKIP() << card.Why();
        const std::string folder = s.Path("card");
        const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
        const struct timespec taken[2] = {{1714566896, 0}, {1714566896, 0}};
        for (const std::string& name : names) {
            s.dir.Write("card/" + name, Session::ContentOf(name));
            ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + name).c_str(), taken, 0), 0);
        }
        // Put on the card as a camera leaves them: written, then mounted afresh.
        ASSERT_TRUE(card.Unmount());
        ASSERT_TRUE(card.Mount()) << card.Why();
        struct stat written{};
        ASSERT_EQ(lstat((folder + "/c.jpg").c_str(), &written), 0);
        ASSERT_EQ(written.st_mtim.tv_sec, taken[1].tv_sec);
        s.Set(IDC_DIRECTORY, folder);
        s.Select(names);
        s.Set(IDC_HEADER, "trip");
        s.Start();
        ASSERT_EQ(s.Text(IDC_RENAMED_COUNT), "3");

        struct stat before{};
        ASSERT_EQ(lstat((folder + "/trip0002.jpg").c_str(), &before), 0);
        // The kernel forgets the card's files (root only; elsewhere they are only looked up
        // again), and fusefat numbers them anew.
        sync();
        if (FILE* caches = std::fopen("/proc/sys/vm/drop_caches", "w")) {
            std::fputs("2", caches);
            std::fclose(caches);
        }
        if (stranger) {
            ASSERT_EQ(
                std::rename((folder + "/trip0001.jpg").c_str(), (folder + "/keep.jpg").c_str()), 0);
            s.dir.Write("card/trip0001.jpg", "a stranger");
        }

        model::AnswerMessageBoxes({IDYES});
        s.dialog.OnUndo();
        model::AnswerMessageBoxes({});
        Files expected;
        for (const std::string& name : names)
            expected[name] = Session::ContentOf(name);
        if (stranger) {
            expected.erase("b.jpg");
            expected["keep.jpg"] = Session::ContentOf("b.jpg");
            expected.erase("a.jpg");
            expected["trip0000.jpg"] = Session::ContentOf("a.jpg");
            expected["trip0001.jpg"] = "a stranger";
            ASSERT_EQ(s.Messages().size(), 2u);
            EXPECT_EQ(s.Messages()[1], testsupport::UndoReplacedMessage("trip0001.jpg", 2));
        } else {
            EXPECT_EQ(s.Messages().size(), 1u) << "no stop";
        }
        EXPECT_EQ(s.Folder("card"), expected);
        struct stat after{};
        if (!stranger && lstat((folder + "/c.jpg").c_str(), &after) == 0 &&
            after.st_ino == before.st_ino)
            std::printf("note: fusefat kept the inode number %lu here\n",
                        static_cast<unsigned long>(after.st_ino));
    }
}

} // namespace
