// The rename run against the world outside it, on POSIX: another writer creating files under
// the names the run is about to give, and a copy destination that runs out of room half-way
// through a file.
#include "rename/run_display.h"
#include "run_fixture.h"
#include "support/child.h"
#include "support/photo.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using renametest::FailureMessage;
using renametest::Files;
using renametest::Session;
using testsupport::Photo;

// "<letter><four digits><extension>", as the run's numbered names are.
std::string Numbered(char letter, int i, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof(name), "%c%04d%s", letter, i, extension);
    return name;
}

// Creates the file only if the name is free, as a careful writer does.
bool CreateNew(const std::string& path, const std::string& content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    return written;
}

// Where the run meets the other writer: the run's display reads its clock as the run starts
// and after each entry, so each read stands just before the next rename. The test's clock
// tells the writer which entry the run is about to rename, and at one chosen entry holds the
// run there until the writer has taken that entry's new name.
struct Meeting {
    std::mutex lock;
    std::condition_variable changed;
    int next = -1;   // the entry the run renames next, as of its last clock read
    int holdAt = -1; // the run waits before this entry until the writer has taken its name
    bool heldTaken = false;
    bool runEnded = false;
};
Meeting* g_meeting = nullptr;

RunDisplay::Clock::time_point MeetingClock() {
    Meeting& m = *g_meeting;
    std::unique_lock<std::mutex> hold(m.lock);
    ++m.next;
    m.changed.notify_all();
    if (m.next == m.holdAt)
        m.changed.wait(hold, [&] { return m.heldTaken; });
    return RunDisplay::Clock::now();
}

// While the run renames f0000.dat, f0001.dat, ... to n0000.jpg, n0001.jpg, ..., a second
// thread tries to create, under the new names, each entry's name as the run is about to give
// it, after a short random pause, so that either side may win; at one chosen entry the run
// waits for it, so that the writer takes that name first in every round. Whatever the
// interleaving, no file the other writer made is replaced or lost, the run stops at the first
// name the other writer took, and every file renamed before that bears its own content.
TEST(RaceWithAnotherWriter, NothingIsReplacedAndTheRunStopsAtTheFirstTakenName) {
    const int count = 600;
    std::mt19937 random(20261218);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Session s;
        std::vector<std::string> oldNames;
        std::vector<std::string> newNames;
        for (int i = 0; i < count; ++i) {
            oldNames.push_back(Numbered('f', i, ".dat"));
            newNames.push_back(Numbered('n', i, ".jpg"));
        }
        s.Make(oldNames);
        s.Select(oldNames);
        s.Set(IDC_HEADER, "n");

        Meeting meeting;
        // The first entry, the last, and anywhere between.
        meeting.holdAt = round == 0   ? 0
                         : round == 1 ? count - 1
                                      : static_cast<int>(random() % count);
        SCOPED_TRACE("held at entry " + std::to_string(meeting.holdAt));
        const unsigned seed = random();
        std::set<int> taken;
        std::thread writer([&] {
            std::mt19937 pauses(seed);
            auto take = [&](int i) {
                if (CreateNew(s.Path(newNames[i]), "other writer's " + newNames[i]))
                    taken.insert(i);
            };
            std::unique_lock<std::mutex> hold(meeting.lock);
            for (int seen = -1;;) {
                meeting.changed.wait(hold,
                                     [&] { return meeting.next != seen || meeting.runEnded; });
                if (meeting.next == seen)
                    break; // the run has ended
                seen = meeting.next;
                if (seen >= count)
                    continue;
                if (seen == meeting.holdAt) {
                    take(seen);
                    meeting.heldTaken = true;
                    meeting.changed.notify_all();
                    continue;
                }
                hold.unlock();
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(pauses() % 40);
                while (std::chrono::steady_clock::now() < until) {
                }
                take(seen);
                hold.lock();
            }
        });
        g_meeting = &meeting;
        RunDisplay::SetClock(&MeetingClock);
        s.Start();
        RunDisplay::SetClock(nullptr);
        {
            const std::lock_guard<std::mutex> hold(meeting.lock);
            meeting.runEnded = true;
            meeting.changed.notify_all();
        }
        writer.join();
        g_meeting = nullptr;

        ASSERT_FALSE(taken.empty());
        const int first = *taken.begin();
        EXPECT_LE(first, meeting.holdAt);
        Files expected;
        for (int i = 0; i < count; ++i) {
            if (taken.count(i))
                expected[newNames[i]] = "other writer's " + newNames[i];
            if (i < first)
                expected[newNames[i]] = Session::ContentOf(oldNames[i]);
            else
                expected[oldNames[i]] = Session::ContentOf(oldNames[i]);
        }
        EXPECT_EQ(s.Folder(), expected);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage(newNames[first])});
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), first == 0 ? "" : std::to_string(first));
        EXPECT_EQ(s.Results().size(), static_cast<size_t>(first) + 1);
    }
}

// Two photos to copy: the first fits the room left, the second does not.
struct RoomRun {
    std::string small = Photo(20 * 1024, 1);
    std::string large = Photo(400 * 1024, 2);

    void MakeFiles(const Session& s) const {
        s.dir.Write("a.jpg", small);
        s.dir.Write("b.jpg", large);
    }
    // The run copies into `destination`; what it showed is returned as text lines.
    static void Run(Session& s, const std::string& destination) {
        s.Select({"b.jpg", "a.jpg"});
        s.Set(IDC_HEADER, "trip");
        s.dialog.m_strCopyDest = destination.c_str();
        model::Click(s.dialog, IDC_COPY_RENAME);
        s.Start();
    }
    void ExpectOutcome(const Session& s, const std::string& destination,
                       const std::vector<std::string>& messages,
                       const std::string& countText) const {
        EXPECT_EQ(s.dir.Files(destination), (Files{{"trip0000.jpg", small}}));
        EXPECT_EQ(s.Folder(), (Files{{"a.jpg", small}, {"b.jpg", large}}));
        EXPECT_EQ(messages, std::vector<std::string>{FailureMessage("trip0001.jpg")});
        EXPECT_EQ(countText, "1");
    }
};

// A small file system: the copy of the second photo runs out of room (ENOSPC).
TEST(CopyOutOfRoom, ASmallFileSystemLeavesNoPartialDestination) {
    Session s;
    RoomRun run;
    run.MakeFiles(s);
    const std::string room = s.Path("room");
    ASSERT_EQ(mkdir(room.c_str(), 0755), 0);
    if (mount("orvane-test", room.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the file-size limit test covers the case";
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{room};

    RoomRun::Run(s, room);

    run.ExpectOutcome(s, "room", s.Messages(), s.Text(IDC_RENAMED_COUNT));
}

// A file-size limit in a child process: the write past it fails (EFBIG) half-way through
// the second photo. SIGXFSZ is ignored there, so the write fails instead of ending the child.
TEST(CopyOutOfRoom, AFileSizeLimitLeavesNoPartialDestination) {
    Session s;
    RoomRun run;
    run.MakeFiles(s);
    const std::string room = s.Path("room");
    ASSERT_EQ(mkdir(room.c_str(), 0755), 0);

    const testsupport::ChildResult child = testsupport::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {128 * 1024, 128 * 1024};
        std::string report = "no limit";
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            RoomRun::Run(s, room);
            report = s.Text(IDC_RENAMED_COUNT) + '\x01';
            for (const std::string& message : s.Messages())
                report += message + '\x01';
        }
        return report;
    });
    ASSERT_TRUE(child.exitedCleanly) << child.status;
    const std::string& report = child.report;

    std::vector<std::string> parts;
    for (size_t at = 0, end; (end = report.find('\x01', at)) != std::string::npos; at = end + 1)
        parts.push_back(report.substr(at, end - at));
    ASSERT_FALSE(parts.empty()) << report;
    run.ExpectOutcome(s, "room", std::vector<std::string>(parts.begin() + 1, parts.end()),
                      parts[0]);
}

} // namespace
