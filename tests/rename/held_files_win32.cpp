// The Windows renames through one handle, on real files: a file that another program holds
// for a moment (opened with share mode 0, or without FILE_SHARE_DELETE, as scanners and the
// indexer open new files) is tried again until it is let go, for about a second at most, and
// never replaced on the way; a volume that takes no rename through a handle is renamed by path.
// The waits go through the backend's seam, where the test decides when the holder lets go, so
// no test here waits for a clock.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/system.h"
#include "platform/system/native.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;
using testsupport::TempDir;

// Another program's handle on a file: shared with nobody, or with everything but a rename.
class Holder {
public:
    Holder(const std::string& path, DWORD share)
        : m_handle(::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Holder() { LetGo(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Holds() const { return m_handle != INVALID_HANDLE_VALUE; }
    void LetGo() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// The names in the folder: what can be seen of it while a holder keeps a file from being read.
std::vector<std::string> Names(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [name, content] : files)
        names.push_back(name);
    return names;
}

std::vector<std::string> NamesIn(const TempDir& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE listing = ::FindFirstFileA((dir / "*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(listing, &found));
    ::FindClose(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// The backend's waits for a holder, as the test sees them: each wait's length, what the test
// does at each, and how often the toolkit's hook ran meanwhile. Set for one test, and gone
// with it.
class Waits {
public:
    Waits() {
        s_current = this;
        sys::native::testing::g_waitForHolder = [](unsigned long ms) {
            s_current->lengths.push_back(ms);
            if (s_current->atWait)
                s_current->atWait(static_cast<int>(s_current->lengths.size()));
        };
        sys::native::g_whileBusy = [] { ++s_current->keptAlive; };
    }
    ~Waits() {
        sys::native::testing::g_waitForHolder = nullptr;
        sys::native::g_whileBusy = nullptr;
        s_current = nullptr;
    }
    Waits(const Waits&) = delete;
    Waits& operator=(const Waits&) = delete;

    unsigned long Total() const {
        unsigned long total = 0;
        for (const unsigned long ms : lengths)
            total += ms;
        return total;
    }

    std::vector<unsigned long> lengths;
    std::function<void(int)> atWait; // with the number of the wait, from 1
    int keptAlive = 0;

private:
    static Waits* s_current;
};
Waits* Waits::s_current = nullptr;

// One of the three renames a holder can meet, over a folder the test made: the run's, the
// undo's and the move of a copy's spare. Each names the file a holder takes before it is
// tried, and says what the folder holds once it went through.
struct Operation {
    const char* what;
    // Makes the files; returns the path the holder takes.
    std::function<std::string(const TempDir&)> prepare;
    // Tries it: 0 or the system's error.
    std::function<long(const TempDir&)> attempt;
    Files done;  // the folder once it went through
    Files stays; // the folder when it was refused
};

// The batch of the undo's file, renamed by a run before the test holds it.
sys::FileIdentity g_recorded;

std::vector<Operation> Operations() {
    const Files two = {{"a.jpg", "photo a"}, {"b.jpg", "photo b"}};
    return {
        {"the run's rename",
         [two](const TempDir& dir) {
             for (const auto& [name, content] : two)
                 dir.Write(name, content);
             return dir / "a.jpg";
         },
         [](const TempDir& dir) {
             sys::RenameBatch batch;
             sys::FileIdentity identity;
             long identityError = 0;
             const long error = batch.Rename(
                 (dir / "a.jpg").c_str(), (dir / "trip0000.jpg").c_str(), identity, identityError);
             EXPECT_EQ(identityError, 0);
             return error;
         },
         {{"trip0000.jpg", "photo a"}, {"b.jpg", "photo b"}},
         two},
        {"the undo's rename",
         [two](const TempDir& dir) {
             for (const auto& [name, content] : two)
                 dir.Write(name, content);
             sys::RenameBatch run;
             long identityError = 0;
             EXPECT_EQ(run.Rename((dir / "a.jpg").c_str(), (dir / "trip0000.jpg").c_str(),
                                  g_recorded, identityError),
                       0);
             return dir / "trip0000.jpg";
         },
         [](const TempDir& dir) {
             sys::RenameBatch undo;
             long error = 0;
             const sys::RenameBackResult result = undo.RenameBack(
                 (dir / "trip0000.jpg").c_str(), (dir / "a.jpg").c_str(), g_recorded, error);
             EXPECT_NE(result, sys::RenameBackResult::replaced);
             EXPECT_EQ(result == sys::RenameBackResult::renamed, error == 0);
             return error;
         },
         two,
         {{"trip0000.jpg", "photo a"}, {"b.jpg", "photo b"}}},
    };
}

// The holders a scanner or the indexer are: no sharing at all, or no FILE_SHARE_DELETE.
const struct {
    const char* what;
    DWORD share;
} kHolders[] = {
    {"shared with nobody", 0},
    {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
};

TEST(Win32HeldFile, IsRenamedOnceItsHolderLetsGo) {
    for (const Operation& operation : Operations()) {
        for (const auto& holder : kHolders) {
            SCOPED_TRACE(std::string(operation.what) + ", " + holder.what);
            TempDir dir;
            Holder held(operation.prepare(dir), holder.share);
            ASSERT_TRUE(held.Holds());
            Waits waits;
            waits.atWait = [&](int wait) {
                // Still refused at each try so far; let go at the third wait.
                EXPECT_EQ(NamesIn(dir), Names(operation.stays)) << "at wait " << wait;
                if (wait == 3)
                    held.LetGo();
            };
            EXPECT_EQ(operation.attempt(dir), 0);
            EXPECT_EQ(dir.Files(), operation.done);
            EXPECT_EQ(waits.lengths.size(), 3u);
            // The window is kept alive for the system around every wait.
            EXPECT_GE(waits.keptAlive, 3);
        }
    }
}

TEST(Win32HeldFile, HeldThroughoutIsRefusedAfterAboutASecondWithTheSystemsReason) {
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.what);
        TempDir dir;
        Holder held(operation.prepare(dir), 0);
        ASSERT_TRUE(held.Holds());
        Waits waits;
        EXPECT_EQ(operation.attempt(dir), static_cast<long>(ERROR_SHARING_VIOLATION));
        EXPECT_GE(waits.Total(), 900u);
        EXPECT_LE(waits.Total(), 1100u);
        // Short waits first: the first try again comes within a few milliseconds.
        ASSERT_FALSE(waits.lengths.empty());
        EXPECT_LE(waits.lengths.front(), 5u);
        for (const unsigned long ms : waits.lengths)
            EXPECT_LE(ms, 100u);
        EXPECT_GE(waits.keptAlive, static_cast<int>(waits.lengths.size()));
        held.LetGo();
        EXPECT_EQ(dir.Files(), operation.stays);
    }
}

TEST(Win32HeldFile, OnlyAHoldersRefusalsAreTriedAgainAndNoneReplaces) {
    struct Case {
        const char* what;
        std::string from, to;
        long error;
        Files after;
    };
    const Files two = {{"a.jpg", "photo a"}, {"b.jpg", "photo b"}};
    const Case cases[] = {
        {"the new name taken", "a.jpg", "b.jpg", ERROR_ALREADY_EXISTS, two},
        {"the file gone", "gone.jpg", "c.jpg", ERROR_FILE_NOT_FOUND, two},
        {"a name no file can have", "a.jpg", "a?.jpg", ERROR_INVALID_NAME, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, content] : two)
            dir.Write(name, content);
        Waits waits;
        sys::RenameBatch batch;
        sys::FileIdentity identity;
        long identityError = 0;
        EXPECT_EQ(
            batch.Rename((dir / c.from).c_str(), (dir / c.to).c_str(), identity, identityError),
            c.error);
        EXPECT_TRUE(waits.lengths.empty());
        EXPECT_EQ(dir.Files(), c.after);
    }

    // Another program takes the new name while the run waits for the file's holder: the try
    // after the holder lets go is refused as the name is taken, and nothing is replaced.
    TempDir dir;
    dir.Write("a.jpg", "photo a");
    Holder held(dir / "a.jpg", 0);
    ASSERT_TRUE(held.Holds());
    Waits waits;
    waits.atWait = [&](int wait) {
        if (wait == 2)
            dir.Write("trip0000.jpg", "a stranger");
        if (wait == 3)
            held.LetGo();
    };
    sys::RenameBatch batch;
    sys::FileIdentity identity;
    long identityError = 0;
    EXPECT_EQ(batch.Rename((dir / "a.jpg").c_str(), (dir / "trip0000.jpg").c_str(), identity,
                           identityError),
              static_cast<long>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(waits.lengths.size(), 3u);
    EXPECT_EQ(dir.Files(), (Files{{"a.jpg", "photo a"}, {"trip0000.jpg", "a stranger"}}));
}

// The one file in `folder` whose name begins with the copy's spare names.
std::string SpareIn(const std::string& folder) {
    std::string spare;
    WIN32_FIND_DATAA found{};
    HANDLE listing = ::FindFirstFileA((folder + "\\.orvane-copy-*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE)
        return spare;
    spare = folder + "\\" + found.cFileName;
    ::FindClose(listing);
    return spare;
}

// A scanner opens the copy's spare once its bytes are whole and closed, just as the batch would
// give it its name.
TEST(Win32HeldFile, AHeldSpareTakesItsNameAndAttributesOnceLetGo) {
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go at the third wait" : "held throughout");
        TempDir dir;
        dir.Write("a.jpg", "photo a");
        ASSERT_TRUE(::SetFileAttributesA((dir / "a.jpg").c_str(),
                                         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        const std::string destination = dir / "t0000.jpg";
        sys::CopyBatch batch;
        ASSERT_EQ(batch.Add((dir / "a.jpg").c_str(), destination.c_str()), 0);
        ASSERT_EQ(batch.Flush(), 0);
        const std::string spare = SpareIn(dir.path());
        ASSERT_FALSE(spare.empty());
        Holder held(spare, 0);
        ASSERT_TRUE(held.Holds());
        Waits waits;
        waits.atWait = [&](int wait) {
            EXPECT_FALSE(testsupport::Exists(destination)) << "at wait " << wait;
            if (letGo && wait == 3)
                held.LetGo();
        };
        const long error = batch.NameNext();
        held.LetGo();
        if (letGo) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(waits.lengths.size(), 3u);
            EXPECT_EQ(testsupport::ReadFile(destination), "photo a");
            EXPECT_EQ(
                ::GetFileAttributesA(destination.c_str()) &
                    (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN),
                static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
            EXPECT_FALSE(testsupport::Exists(spare));
        } else {
            EXPECT_EQ(error, static_cast<long>(ERROR_SHARING_VIOLATION));
            EXPECT_GE(waits.Total(), 900u);
            EXPECT_LE(waits.Total(), 1100u);
            EXPECT_FALSE(testsupport::Exists(destination));
        }
        // The folder goes with the test: nothing of it may be read-only.
        ::SetFileAttributesA((dir / "a.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
        ::SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::SetFileAttributesA(spare.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(spare.c_str());
    }
}

// The refusal a volume without renames through a handle gives, for the folders the test names.
std::vector<std::string> g_refusingFolders;
int g_refusals = 0;

bool RefuseIn(const char* path) {
    for (const std::string& folder : g_refusingFolders) {
        if (std::string(path).rfind(folder, 0) == 0) {
            ++g_refusals;
            return true;
        }
    }
    return false;
}

TEST(Win32RenameByPath, AVolumeThatTakesNoRenameThroughAHandleIsRenamedByPath) {
    TempDir dir;
    const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
    for (const std::string& name : names)
        dir.Write(name, "photo " + name);
    g_refusingFolders = {dir.path() + "\\"};
    g_refusals = 0;
    sys::native::testing::g_refuseRenameThroughHandle = RefuseIn;

    // The run: the first file finds the folder refusing, and every file is renamed by path,
    // told by the identity its own look gives.
    sys::RenameBatch run;
    std::vector<sys::FileIdentity> recorded(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        long identityError = -1;
        const std::string renamed = dir / ("trip000" + std::to_string(i) + ".jpg");
        EXPECT_EQ(run.Rename((dir / names[i]).c_str(), renamed.c_str(), recorded[i], identityError),
                  0);
        EXPECT_EQ(identityError, 0);
        sys::FileIdentity looked;
        ASSERT_EQ(sys::GetFileIdentity(renamed.c_str(), looked), 0);
        EXPECT_TRUE(sys::IsSameFile(recorded[i], looked));
    }
    EXPECT_EQ(g_refusals, 1);
    EXPECT_EQ(dir.Files(), (Files{{"trip0000.jpg", "photo a.jpg"},
                                  {"trip0001.jpg", "photo b.jpg"},
                                  {"trip0002.jpg", "photo c.jpg"}}));

    // The undo, a batch of its own, finds it again at its first file, and still leaves a file
    // that is not the recorded one.
    sys::RenameBatch undo;
    long error = -1;
    EXPECT_EQ(undo.RenameBack((dir / "trip0002.jpg").c_str(), (dir / "c.jpg").c_str(), recorded[2],
                              error),
              sys::RenameBackResult::renamed);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(undo.RenameBack((dir / "trip0001.jpg").c_str(), (dir / "a.jpg").c_str(), recorded[0],
                              error),
              sys::RenameBackResult::replaced);
    EXPECT_EQ(undo.RenameBack((dir / "trip0000.jpg").c_str(), (dir / "a.jpg").c_str(), recorded[0],
                              error),
              sys::RenameBackResult::renamed);
    EXPECT_EQ(g_refusals, 2);

    // One rename alone, and a copy's spare, which takes its name and its attributes so too.
    EXPECT_NO_THROW(CFile::Rename((dir / "trip0001.jpg").c_str(), (dir / "b.jpg").c_str()));
    ASSERT_TRUE(::SetFileAttributesA((dir / "b.jpg").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(sys::CopyFileA((dir / "b.jpg").c_str(), (dir / "copy.jpg").c_str(), TRUE));
    EXPECT_EQ(g_refusals, 4);
    EXPECT_EQ(::GetFileAttributesA((dir / "copy.jpg").c_str()) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // A name taken is refused by path as well.
    long identityError = 0;
    sys::FileIdentity identity;
    EXPECT_EQ(run.Rename((dir / "a.jpg").c_str(), (dir / "c.jpg").c_str(), identity, identityError),
              static_cast<long>(ERROR_ALREADY_EXISTS));

    sys::native::testing::g_refuseRenameThroughHandle = nullptr;
    ::SetFileAttributesA((dir / "b.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesA((dir / "copy.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dir.Files(), (Files{{"a.jpg", "photo a.jpg"},
                                  {"b.jpg", "photo b.jpg"},
                                  {"c.jpg", "photo c.jpg"},
                                  {"copy.jpg", "photo b.jpg"}}));
}

// The undo looks at the file through the handle it renames: another program that moves the
// file away and puts another under its name at the last moment changes nothing of which file
// gets the old name back.
TEST(Win32OneHandle, TheUndoRenamesTheFileItLookedAtAndNoOther) {
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Wine renames through a handle by the name it was opened under";
    TempDir dir;
    dir.Write("b.jpg", "photo b");
    sys::RenameBatch run;
    sys::FileIdentity recorded;
    long identityError = 0;
    ASSERT_EQ(run.Rename((dir / "b.jpg").c_str(), (dir / "trip0001.jpg").c_str(), recorded,
                         identityError),
              0);
    static const TempDir* folder = nullptr;
    folder = &dir;
    sys::native::testing::g_beforeNaming = [](const char*) {
        ASSERT_TRUE(
            ::MoveFileA((*folder / "trip0001.jpg").c_str(), (*folder / "keep.jpg").c_str()));
        folder->Write("trip0001.jpg", "a stranger");
    };
    sys::RenameBatch undo;
    long error = -1;
    EXPECT_EQ(
        undo.RenameBack((dir / "trip0001.jpg").c_str(), (dir / "b.jpg").c_str(), recorded, error),
        sys::RenameBackResult::renamed);
    sys::native::testing::g_beforeNaming = nullptr;
    EXPECT_EQ(dir.Files(), (Files{{"b.jpg", "photo b"}, {"trip0001.jpg", "a stranger"}}));
}

} // namespace
