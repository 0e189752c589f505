// The two file services of the run, CFile::Rename and sys::CopyFileA, on the platform's own
// system backend: neither ever replaces a file, and a failed copy leaves nothing behind.
#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/system.h"
#include "support/special_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using testsupport::TempDir;

const std::string kSep = sys::kPathSeparator;

// Distinct bytes throughout, zeros and high bytes included, and more than one copy chunk.
std::string BigContent() {
    std::string content(700 * 1024 + 13, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919 + i / 4096) & 0xff);
    return content;
}

// Returns the cause of the exception Rename threw, or -1 when it did not throw.
int RenameCause(const std::string& oldPath, const std::string& newPath) {
    try {
        CFile::Rename(oldPath.c_str(), newPath.c_str());
    } catch (CFileException* error) {
        const int cause = error->m_cause;
        EXPECT_EQ(error->m_strFileName, oldPath.c_str());
        error->Delete();
        return cause;
    }
    return -1;
}

struct RenameCase {
    const char* what;
    std::string oldName;
    std::string newName;
    int cause; // -1: renamed
    Files after;
};

TEST(FileRename, NeverReplacesAndThrowsOnEveryFailure) {
    const std::string longName(static_cast<size_t>(sys::kMaxNameBytes) + 1, 'n');
    std::string longPath;
    while (static_cast<int>(longPath.size()) <= sys::kMaxPathBytes)
        longPath += "." + kSep;
    const Files both = {{"a.jpg", "A"}, {"b.jpg", "B"}};
    const RenameCase cases[] = {
        {"renames", "a.jpg", "c.jpg", -1, {{"c.jpg", "A"}, {"b.jpg", "B"}}},
        {"the new name exists", "a.jpg", "b.jpg", CFileException::accessDenied, both},
        {"the old file is missing", "x.jpg", "c.jpg", CFileException::fileNotFound, both},
        {"the same path succeeds unchanged", "a.jpg", "a.jpg", -1, both},
        {"the same path of a missing file", "x.jpg", "x.jpg", CFileException::fileNotFound, both},
        {"doubled separators are taken",
         kSep + "a.jpg",
         kSep + "c.jpg",
         -1,
         {{"c.jpg", "A"}, {"b.jpg", "B"}}},
        {"a name past the limit", "a.jpg", longName, CFileException::badPath, both},
        {"a path past the limit", "a.jpg", longPath + "c.jpg", CFileException::badPath, both},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, content] : both)
            dir.Write(name, content);
        EXPECT_EQ(RenameCause(dir / c.oldName, dir / c.newName), c.cause);
        EXPECT_EQ(dir.Files(), c.after);
    }
}

TEST(FileCopy, CopiesBytesAndModificationTimeIntoANewFileOnly) {
    TempDir dir;
    const std::string content = BigContent();
    dir.Write("source.jpg", content);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(dir / "source.jpg", stamp);

    // The time as the file system holds it (the C library may set whole seconds only).
    const auto held = fs::last_write_time(dir / "source.jpg");
    ASSERT_LT(std::chrono::abs(held - stamp), std::chrono::seconds(2));

    ASSERT_TRUE(sys::CopyFileA((dir / "source.jpg").c_str(), (dir / "copy.jpg").c_str(), TRUE));
    EXPECT_EQ(testsupport::ReadFile(dir / "copy.jpg"), content);
    EXPECT_EQ(fs::last_write_time(dir / "copy.jpg"), held);

    // An existing destination is never written, even by an identical copy.
    dir.Write("taken.jpg", "already here");
    EXPECT_FALSE(sys::CopyFileA((dir / "source.jpg").c_str(), (dir / "taken.jpg").c_str(), TRUE));
    EXPECT_EQ(testsupport::ReadFile(dir / "taken.jpg"), "already here");

    // Without fail-if-exists the destination is replaced whole.
    EXPECT_TRUE(sys::CopyFileA((dir / "source.jpg").c_str(), (dir / "taken.jpg").c_str(), FALSE));
    EXPECT_EQ(testsupport::ReadFile(dir / "taken.jpg"), content);
    EXPECT_EQ(dir.Files().size(), 3u);
}

// A copy whose path is at the limit: the copy is made under a spare name beside it first, and
// that name must fit where the copy's own does.
TEST(FileCopy, ADestinationPathAtTheLimitIsCopied) {
    TempDir dir;
    dir.Write("source.jpg", "S");
    std::string folder = dir.path();
    const std::string name = "c.jpg";
    const size_t limit = static_cast<size_t>(sys::kMaxPathBytes);
    while (folder.size() + kSep.size() + name.size() < limit) {
        const size_t room = limit - folder.size() - kSep.size() - name.size() - kSep.size();
        const size_t length =
            std::min(room, static_cast<size_t>(std::min(sys::kMaxNameBytes, 200)));
        if (length == 0)
            break;
        folder += kSep + std::string(length, 'd');
        ASSERT_EQ(sys::_mkdir(folder.c_str()), 0) << folder.size();
    }
    // Pad the last folder's name to meet the limit exactly.
    const std::string destination = folder + kSep + name;
    ASSERT_LE(destination.size(), limit);
    const std::string padded =
        destination.size() == limit
            ? destination
            : folder + kSep + std::string(limit - destination.size(), 'p') + name;
    ASSERT_EQ(padded.size(), limit);
    EXPECT_TRUE(sys::CopyFileA((dir / "source.jpg").c_str(), padded.c_str(), TRUE));
    EXPECT_EQ(testsupport::ReadFile(padded), "S");
}

TEST(FileCopy, AFailedCopyReturnsFalseAndLeavesNoDestination) {
    TempDir dir;
    dir.Write("source.jpg", "S");
    ASSERT_EQ(sys::_mkdir((dir / "folder").c_str()), 0);
    const std::string longName(static_cast<size_t>(sys::kMaxNameBytes) + 1, 'n');
    struct CopyCase {
        const char* what;
        std::string source;
        std::string destination;
    };
    const CopyCase cases[] = {
        {"the source is missing", dir / "missing.jpg", dir / "copy.jpg"},
        {"the source is a folder", dir / "folder", dir / "copy.jpg"},
        {"the destination folder is missing", dir / "source.jpg",
         dir / ("absent" + kSep + "copy.jpg")},
        {"the destination name is past the limit", dir / "source.jpg", dir / longName},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sys::CopyFileA(c.source.c_str(), c.destination.c_str(), TRUE));
        EXPECT_EQ(dir.Files(), (Files{{"source.jpg", "S"}}));
        EXPECT_TRUE(dir.Files("folder").empty());
    }

    // Sources that are no file: read as one, a FIFO without a writer would copy as an empty
    // file, and /dev/zero would never end.
    ASSERT_EQ(sys::_mkdir((dir / "out").c_str()), 0);
    const CopyCase special[] = {
        {"the source is a FIFO", dir / "pipe.jpg", dir / ("out" + kSep + "pipe.jpg")},
        {"the source is a link to /dev/zero", dir / "zero.jpg", dir / ("out" + kSep + "zero.jpg")},
    };
    const bool made[] = {testsupport::MakeFifo(dir / "pipe.jpg"),
                         testsupport::MakeHostLink(dir / "zero.jpg", "/dev/zero")};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(special[i].what);
        if (!made[i])
            continue; // not on this system
        EXPECT_FALSE(
            sys::CopyFileA(special[i].source.c_str(), special[i].destination.c_str(), TRUE));
        EXPECT_TRUE(fs::directory_iterator(dir / "out") == fs::directory_iterator())
            << "something was left in the destination";
    }
}

// When a file's identity taken now is the one the undo recorded: what each file system can tell
// decides which parts count.
TEST(FileIdentity, WhichPartsTellAFile) {
    constexpr int64_t kSecond = 1000000000;
    const sys::FileIdentity recorded{7, 42, 1234, 1714566896 * kSecond, true, 0};
    sys::FileIdentity unnumbered = recorded;
    unnumbered.numbered = false;
    // fusefat's: taken right after the rename, at a moment of its own.
    sys::FileIdentity renamed = unnumbered;
    renamed.renamedAround = 1799011184 * kSecond;
    auto with = [](sys::FileIdentity identity, auto change) {
        change(identity);
        return identity;
    };
    const struct {
        const char* what;
        sys::FileIdentity recorded, now;
        bool same;
    } cases[] = {
        {"the same file", recorded, recorded, true},
        {"another inode", recorded, with(recorded, [](auto& i) { i.number = 43; }), false},
        {"another volume", recorded, with(recorded, [](auto& i) { i.volume = 8; }), false},
        {"another size", recorded, with(recorded, [](auto& i) { i.size = 1235; }), false},
        {"another time", recorded, with(recorded, [](auto& i) { i.modified += kSecond; }), false},
        {"another number where numbers say nothing", unnumbered,
         with(unnumbered, [](auto& i) { i.number = 99; }), true},
        {"another size where numbers say nothing", unnumbered,
         with(unnumbered, [](auto& i) { i.size = 1; }), false},
        {"another time where numbers say nothing", unnumbered,
         with(unnumbered, [](auto& i) { i.modified += 2 * kSecond; }), false},
        {"fusefat: its own time", renamed, with(renamed, [](auto& i) { i.number = 99; }), true},
        {"fusefat: the rename's time, in its FAT step", renamed,
         with(renamed, [&](auto& i) { i.modified = renamed.renamedAround - kSecond; }), true},
        {"fusefat: a time long after the rename", renamed,
         with(renamed, [&](auto& i) { i.modified = renamed.renamedAround + 60 * kSecond; }), false},
        {"fusefat: the rename's time but another size", renamed,
         with(renamed,
              [&](auto& i) {
                  i.modified = renamed.renamedAround;
                  i.size = 1;
              }),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::IsSameFile(c.recorded, c.now), c.same) << c.what;
}

// A batch of renames tells each file it renames as a look at that file under its new name
// does, however much of the look it keeps from the folder's first file (the volume, whether it
// keeps its numbers): in two folders in turn, with files of distinct sizes and times.
TEST(RenameBatch, TellsEachRenamedFileAsALookAtItDoes) {
    TempDir dir;
    ASSERT_EQ(sys::_mkdir((dir / "sub").c_str()), 0);
    const std::string sub = "sub" + kSep;
    const std::vector<std::string> names = {"a.jpg", sub + "b.jpg", "c.jpg", sub + "d.jpg"};
    for (size_t i = 0; i < names.size(); ++i) {
        dir.Write(names[i], std::string(10 + i, 'x'));
        fs::last_write_time(dir / names[i],
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * (i + 1)));
    }
    sys::RenameBatch batch;
    std::vector<sys::FileIdentity> told(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string renamed = dir / (names[i] + ".renamed");
        long identityError = -1;
        ASSERT_EQ(batch.Rename((dir / names[i]).c_str(), renamed.c_str(), told[i], identityError),
                  0);
        EXPECT_EQ(identityError, 0);
        sys::FileIdentity looked;
        ASSERT_EQ(sys::GetFileIdentity(renamed.c_str(), looked), 0);
        EXPECT_EQ(told[i].volume, looked.volume);
        EXPECT_EQ(told[i].number, looked.number);
        EXPECT_EQ(told[i].size, looked.size);
        EXPECT_EQ(told[i].size, 10 + i);
        EXPECT_EQ(told[i].modified, looked.modified);
        EXPECT_EQ(told[i].numbered, looked.numbered);
        EXPECT_TRUE(sys::IsSameFile(told[i], looked));
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(sys::IsSameFile(told[j], told[i])) << names[j];
    }
}

} // namespace
