// The undo of the last run, on the model backend over real temporary folders: every file has
// content of its own, so a file renamed back to the wrong name, or one overwritten, shows in
// the folder's listing.
#include "run_fixture.h"

#include "rename/run_display.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using renametest::Files;
using renametest::Session;
using renametest::Untouched;
using testsupport::UndoFailureMessage;
using testsupport::UndoQuestion;
using testsupport::UndoReplacedMessage;

const std::vector<std::string> kNames = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};

// Whether the undo command is offered, as both menus show it: true when both hold it and it is
// not greyed, false when both hold it greyed. A menu without the item fails the test.
bool Offered(const Session& s) {
    const std::vector<model::MenuCommand> system = model::SystemMenu(s.dialog);
    const std::vector<model::MenuCommand> context = model::ContextMenu(s.dialog, IDC_RENAMED_LIST);
    EXPECT_EQ(system.size(), 1u);
    EXPECT_EQ(context.size(), 1u);
    if (system.size() != 1 || context.size() != 1)
        return false;
    EXPECT_EQ(system[0].id, static_cast<UINT>(IDM_UNDO));
    EXPECT_EQ(system[0].text.str(), testsupport::kUndoCommand);
    EXPECT_EQ(context[0].id, static_cast<UINT>(IDM_UNDO));
    EXPECT_EQ(context[0].text.str(), testsupport::kUndoCommand);
    EXPECT_EQ(system[0].enabled, context[0].enabled);
    return system[0].enabled;
}

// Chooses the command from the context menu, the user answering the question with `answer`.
// True when the menu let it be chosen.
bool Undo(Session& s, int answer = IDYES) {
    model::AnswerMessageBoxes({answer});
    const bool chosen = model::ChooseMenuCommand(s.dialog, IDM_UNDO);
    model::AnswerMessageBoxes({});
    return chosen;
}

void Move(const Session& s, const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(s.Path(from).c_str(), s.Path(to).c_str()), 0) << from << " -> " << to;
}

// The run most tests undo: kNames made, chosen and renamed to trip0000.jpg...trip0003.jpg.
void RenameAsTrip(Session& s) {
    s.Make(kNames);
    s.Select(kNames);
    s.Set(IDC_HEADER, "trip");
    s.Start();
}

// What Browse left in the dialog, which an undo leaves as it is.
struct BrowseState {
    std::vector<CString> selected;
    std::string folder;
    std::string count;
    int extOnly, copy, threeDigits, selectedCount;
};

BrowseState StateOf(const Session& s) {
    return {model::Entries(s.dialog, IDC_SELECTED_LIST),
            s.Text(IDC_DIRECTORY),
            s.Text(IDC_SELECTED_COUNT),
            s.dialog.m_bExtOnly,
            s.dialog.m_bCopyMode,
            s.dialog.m_bThreeDigits,
            s.dialog.m_nSelectedCount};
}

void ExpectSameState(const BrowseState& a, const BrowseState& b) {
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.extOnly, b.extOnly);
    EXPECT_EQ(a.copy, b.copy);
    EXPECT_EQ(a.threeDigits, b.threeDigits);
    EXPECT_EQ(a.selectedCount, b.selectedCount);
}

TEST(Undo, NothingIsOfferedBeforeARun) {
    Session s;
    s.Make(kNames);
    s.Select(kNames);
    EXPECT_FALSE(Offered(s));
    EXPECT_FALSE(Undo(s));
    // A command that arrives all the same does nothing, not even ask.
    s.dialog.OnUndo();
    EXPECT_TRUE(s.Messages().empty());
    EXPECT_EQ(s.Folder(), Untouched(kNames));
}

struct WholeRunCase {
    const char* what;
    bool extOnly;
    std::vector<std::string> picked;
    std::vector<std::string> renamed; // the folder after the run
};

const WholeRunCase kWholeRunCases[] = {
    {"numbered", false, kNames, {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg", "trip0003.jpg"}},
    {"extension only", true, {"a.jpeg", "b.png", "c.tar.gz"}, {"a.jpg", "b.jpg", "c.jpg"}},
};

TEST(Undo, AWholeRunIsUndoneAndTheSameChoiceCanRunAgain) {
    for (const WholeRunCase& c : kWholeRunCases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Make(c.picked);
        s.Select(c.picked);
        s.Set(IDC_SELECTED_COUNT, std::to_string(c.picked.size()));
        s.Set(IDC_HEADER, "trip");
        if (c.extOnly)
            model::Click(s.dialog, IDC_EXT_ONLY);
        const BrowseState browsed = StateOf(s);

        s.Start();
        ASSERT_EQ(s.Folder().size(), c.renamed.size());
        for (const std::string& name : c.renamed)
            EXPECT_EQ(s.Folder().count(name), 1u) << name;
        EXPECT_TRUE(Offered(s));

        EXPECT_TRUE(Undo(s));
        EXPECT_EQ(s.Folder(), Untouched(c.picked));
        ASSERT_EQ(s.Messages().size(), 1u);
        EXPECT_EQ(s.Messages()[0], UndoQuestion(static_cast<int>(c.picked.size()), s.dir.path()));
        EXPECT_EQ(model::MessageBoxes()[0].type,
                  static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_TRUE(s.Results().empty());
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "");
        EXPECT_EQ(s.Bar().pos, 0);
        ExpectSameState(StateOf(s), browsed);
        EXPECT_FALSE(Offered(s));

        // The same choice again, with a corrected header: it runs from the first entry.
        s.Set(IDC_HEADER, "tour");
        s.Start();
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), std::to_string(c.picked.size()));
        EXPECT_EQ(s.Messages().size(), 1u) << "no failure";
        EXPECT_TRUE(Offered(s));
    }
}

TEST(Undo, NoInTheQuestionChangesNothing) {
    Session s;
    RenameAsTrip(s);
    const Files renamed = s.Folder();
    const std::vector<std::string> results = s.Results();

    for (const int answer : {IDNO, IDOK, IDCANCEL}) {
        EXPECT_TRUE(Undo(s, answer));
        EXPECT_EQ(s.Folder(), renamed);
        EXPECT_EQ(s.Results(), results);
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "4");
        EXPECT_EQ(s.Bar().pos, 4);
        EXPECT_TRUE(Offered(s));
    }
    EXPECT_EQ(s.Messages().size(), 3u);
    EXPECT_TRUE(Undo(s));
    EXPECT_EQ(s.Folder(), Untouched(kNames));
}

TEST(Undo, ARunThatFailedAtEntryKUndoesExactlyTheKRenamedFiles) {
    for (size_t k = 0; k < kNames.size(); ++k) {
        SCOPED_TRACE("failed at entry " + std::to_string(k));
        Session s;
        s.Make(kNames);
        const std::string blocker = "trip000" + std::to_string(k) + ".jpg";
        s.dir.Write(blocker, "someone else's " + blocker);
        s.Select(kNames);
        s.Set(IDC_HEADER, "trip");
        s.Start();
        ASSERT_EQ(s.Messages().size(), 1u) << "the run's failure";

        Files expected = Untouched(kNames);
        expected[blocker] = "someone else's " + blocker;
        if (k == 0) {
            EXPECT_FALSE(Offered(s));
            EXPECT_FALSE(Undo(s));
            EXPECT_EQ(s.Folder(), expected);
            continue;
        }
        EXPECT_TRUE(Offered(s));
        EXPECT_TRUE(Undo(s));
        ASSERT_EQ(s.Messages().size(), 2u);
        EXPECT_EQ(s.Messages()[1], UndoQuestion(static_cast<int>(k), s.dir.path()));
        EXPECT_EQ(s.Folder(), expected);
        EXPECT_FALSE(Offered(s));
    }
}

TEST(Undo, AFileRenamedBySomeoneElseStopsTheUndoThereAndTheRestStays) {
    Session s;
    RenameAsTrip(s);
    Move(s, "trip0001.jpg", "kept.jpg");

    EXPECT_TRUE(Undo(s));
    // Last first: d and c are back; b's new name is gone, so the undo stops there.
    ASSERT_EQ(s.Messages().size(), 2u);
    EXPECT_EQ(s.Messages()[1], UndoFailureMessage("b.jpg", "trip0001.jpg", 2));
    EXPECT_EQ(model::MessageBoxes()[1].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(s.Folder(), (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")},
                                 {"kept.jpg", Session::ContentOf("b.jpg")},
                                 {"c.jpg", Session::ContentOf("c.jpg")},
                                 {"d.jpg", Session::ContentOf("d.jpg")}}));
    // The list, the count and the bar show the files that still carry their new names.
    EXPECT_EQ(s.Results(), (std::vector<std::string>{"trip0000.jpg", "trip0001.jpg"}));
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "2");
    EXPECT_EQ(s.Bar().pos, 2);
    EXPECT_TRUE(Offered(s));

    // The file comes back under its new name: the rest of the undo finishes.
    Move(s, "kept.jpg", "trip0001.jpg");
    EXPECT_TRUE(Undo(s));
    ASSERT_EQ(s.Messages().size(), 3u);
    EXPECT_EQ(s.Messages()[2], UndoQuestion(2, s.dir.path()));
    EXPECT_EQ(s.Folder(), Untouched(kNames));
    EXPECT_TRUE(s.Results().empty());
    EXPECT_FALSE(Offered(s));
}

// What happens between a run and its undo, and what the undo then does: each row checks, by the
// files' contents, which file went where, and what the lists, the count and the bar show after.
struct BetweenCase {
    const char* what;
    std::function<void(Session&)> meanwhile;
    Files after;                      // the folder after the undo
    std::string stop;                 // the undo's message, or empty when every file went back
    std::vector<std::string> results; // the result list after the undo
};

// Another program moved b's file away and put another file under its new name: the one with
// the same size and modification time as b's is told apart by its identity alone.
void PutStrangerAtTrip0001(Session& s, bool sameSizeAndTime) {
    Move(s, "trip0001.jpg", "keep.jpg");
    std::string content = "a stranger";
    if (sameSizeAndTime) {
        content = Session::ContentOf("b.jpg");
        for (char& c : content)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    s.dir.Write("trip0001.jpg", content);
    if (sameSizeAndTime)
        std::filesystem::last_write_time(s.Path("trip0001.jpg"),
                                         std::filesystem::last_write_time(s.Path("keep.jpg")));
}

Files StrangerStopped(bool sameSizeAndTime) {
    std::string content = sameSizeAndTime ? "CONTENT OF B.JPG" : "a stranger";
    return {{"trip0000.jpg", Session::ContentOf("a.jpg")},
            {"keep.jpg", Session::ContentOf("b.jpg")},
            {"trip0001.jpg", content},
            {"c.jpg", Session::ContentOf("c.jpg")},
            {"d.jpg", Session::ContentOf("d.jpg")}};
}

TEST(Undo, WhatHappensBetweenTheRunAndItsUndo) {
    const BetweenCase cases[] = {
        {"a stranger at a recorded new name",
         [](Session& s) { PutStrangerAtTrip0001(s, false); },
         StrangerStopped(false),
         UndoReplacedMessage("trip0001.jpg", 2),
         {"trip0000.jpg", "trip0001.jpg"}},
        {"a stranger of the same size and modification time",
         [](Session& s) { PutStrangerAtTrip0001(s, true); },
         StrangerStopped(true),
         UndoReplacedMessage("trip0001.jpg", 2),
         {"trip0000.jpg", "trip0001.jpg"}},
        {"a run that renamed nothing",
         [](Session& s) {
             // The same list again: its first old name is gone, so the run stops at once and
             // shows what it tried.
             s.Start();
             ASSERT_EQ(s.Messages().size(), 1u);
             EXPECT_EQ(s.Messages()[0], renametest::FailureMessage("trip0000.jpg"));
             EXPECT_EQ(s.Results(), std::vector<std::string>{"trip0000.jpg"});
             EXPECT_EQ(s.Bar().pos, 0);
             EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "4");
         },
         Untouched(kNames),
         "",
         {}},
        {"a run refused before it started",
         [](Session& s) {
             s.Set(IDC_START_NUMBER, "1234567890");
             s.Start();
             ASSERT_EQ(s.Messages().size(), 1u);
         },
         Untouched(kNames),
         "",
         {}},
        {"a copy run",
         [](Session& s) {
             model::Click(s.dialog, IDC_COPY_RENAME);
             s.Start();
             model::Click(s.dialog, IDC_COPY_RENAME);
         },
         Untouched(kNames),
         "",
         {}},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        RenameAsTrip(s);
        c.meanwhile(s);
        const size_t before = s.Messages().size();
        EXPECT_TRUE(Offered(s));

        EXPECT_TRUE(Undo(s));
        const std::vector<std::string> messages = s.Messages();
        ASSERT_EQ(messages.size(), before + (c.stop.empty() ? 1 : 2));
        EXPECT_EQ(messages[before], UndoQuestion(4, s.dir.path()));
        if (!c.stop.empty()) {
            EXPECT_EQ(messages[before + 1], c.stop);
        }
        // The copy run's folder is no file of the working folder.
        EXPECT_EQ(s.Folder(), c.after);
        EXPECT_EQ(s.Results(), c.results);
        const int waiting = static_cast<int>(c.results.size());
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), waiting > 0 ? std::to_string(waiting) : "");
        EXPECT_EQ(s.Bar().pos, waiting);
        EXPECT_EQ(Offered(s), waiting > 0);
    }
}

// The undo shows its progress as the run does, through the same display: with the clock driven
// by the test, the count and the bar count down at the display's pace and the result list loses
// each entry as its file goes back.
TEST(Undo, TheCountTheBarAndTheListCountDownAsFilesGoBack) {
    struct Seen {
        std::string count;
        int bar;
        int results;
        bool operator==(const Seen& o) const {
            return count == o.count && bar == o.bar && results == o.results;
        }
    };
    static Session* session = nullptr;
    static std::vector<Seen> seen;
    static long long reads = 0;
    static std::chrono::milliseconds step{0};
    RunDisplay::SetClock([]() -> RunDisplay::Clock::time_point {
        // The first read is the display's start, before the undo has shown anything.
        if (reads > 0)
            seen.push_back({session->Text(IDC_RENAMED_COUNT), session->Bar().pos,
                            static_cast<int>(session->Results().size())});
        return RunDisplay::Clock::time_point(
            std::chrono::duration_cast<RunDisplay::Clock::duration>(step * reads++));
    });
    const struct {
        std::chrono::milliseconds step;
        std::vector<std::string> counts; // the count as each file has gone back
    } cases[] = {
        {std::chrono::milliseconds(100), {"4", "3", "2", "1"}}, // painted after every file
        {std::chrono::milliseconds(50), {"4", "4", "2", "2"}},  // after every second one
        {std::chrono::milliseconds(0), {"4", "4", "4", "4"}},   // the clock stands: at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step.count()) + " ms a read");
        Session s;
        session = &s;
        step = std::chrono::milliseconds(0);
        RenameAsTrip(s);
        seen.clear();
        reads = 0;
        step = c.step;
        EXPECT_TRUE(Undo(s));
        // Each read after the first comes after one more file went back: the count and the bar
        // are what the last paint showed, the list the files still waiting.
        std::vector<Seen> expected;
        for (size_t i = 0; i < c.counts.size(); ++i)
            expected.push_back({c.counts[i], std::stoi(c.counts[i]), 3 - static_cast<int>(i)});
        EXPECT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size() && i < expected.size(); ++i) {
            EXPECT_EQ(seen[i].count, expected[i].count) << "read " << i + 1;
            EXPECT_EQ(seen[i].bar, expected[i].bar) << "read " << i + 1;
            EXPECT_EQ(seen[i].results, expected[i].results) << "read " << i + 1;
        }
        EXPECT_EQ(s.Folder(), Untouched(kNames));
        session = nullptr;
    }
    RunDisplay::SetClock(nullptr);
}

TEST(Undo, AnOldNameTakenMeanwhileIsLeftAloneUntilTheUserMovesItsFileAway) {
    Session s;
    RenameAsTrip(s);
    s.dir.Write("b.jpg", "a new file named b.jpg");

    EXPECT_TRUE(Undo(s));
    ASSERT_EQ(s.Messages().size(), 2u);
    EXPECT_EQ(s.Messages()[1], UndoFailureMessage("b.jpg", "trip0001.jpg", 2));
    EXPECT_EQ(s.Folder(), (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")},
                                 {"trip0001.jpg", Session::ContentOf("b.jpg")},
                                 {"b.jpg", "a new file named b.jpg"},
                                 {"c.jpg", Session::ContentOf("c.jpg")},
                                 {"d.jpg", Session::ContentOf("d.jpg")}}));
    EXPECT_TRUE(Offered(s));

    // Tried again while the file is still there: the same stop, nothing else moves.
    EXPECT_TRUE(Undo(s));
    ASSERT_EQ(s.Messages().size(), 4u);
    EXPECT_EQ(s.Messages()[2], UndoQuestion(2, s.dir.path()));
    EXPECT_EQ(s.Messages()[3], UndoFailureMessage("b.jpg", "trip0001.jpg", 2));
    EXPECT_EQ(s.Folder().at("b.jpg"), "a new file named b.jpg");

    Move(s, "b.jpg", "moved.jpg");
    EXPECT_TRUE(Undo(s));
    Files expected = Untouched(kNames);
    expected["moved.jpg"] = "a new file named b.jpg";
    EXPECT_EQ(s.Folder(), expected);
    EXPECT_TRUE(s.Results().empty());
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "");
    EXPECT_EQ(s.Bar().pos, 0);
    EXPECT_FALSE(Offered(s));
}

TEST(Undo, AChoiceOfFilesEndsTheUndoAndACancelledPickerDoesNot) {
    Session s;
    RenameAsTrip(s);
    const Files renamed = s.Folder();

    model::CancelPicker();
    model::Click(s.dialog, IDC_BROWSE);
    EXPECT_TRUE(Offered(s));

    model::PickFiles(s.dir.path().c_str(), {"trip0000.jpg", "trip0001.jpg"});
    model::Click(s.dialog, IDC_BROWSE);
    EXPECT_FALSE(Offered(s));
    EXPECT_FALSE(Undo(s));
    s.dialog.OnUndo();
    EXPECT_TRUE(s.Messages().empty());
    EXPECT_EQ(s.Folder(), renamed);
}

TEST(Undo, ACopyRunOffersNoneAndKeepsTheLastRunsUndo) {
    Session s;
    s.Make(kNames);
    s.Select(kNames);
    s.Set(IDC_HEADER, "trip");
    model::Click(s.dialog, IDC_COPY_RENAME);
    s.Start();
    EXPECT_EQ(s.Folder("new").size(), kNames.size());
    EXPECT_FALSE(Offered(s));
    EXPECT_FALSE(Undo(s));
    EXPECT_EQ(s.Folder(), Untouched(kNames));

    // A rename run, then a copy run, which renames nothing: the rename can still be undone.
    model::Click(s.dialog, IDC_COPY_RENAME);
    s.Set(IDC_HEADER, "p");
    s.Start();
    EXPECT_TRUE(Offered(s));
    model::Click(s.dialog, IDC_COPY_RENAME);
    s.Start();
    EXPECT_TRUE(Offered(s));
    EXPECT_TRUE(Undo(s));
    EXPECT_EQ(s.Folder(), Untouched(kNames));
    EXPECT_FALSE(Offered(s));
}

} // namespace
