// What comes while a run works: a click, a close or a menu command that another program sends,
// or that the system hands over while the run looks at its queue, never starts inside the
// run. It waits and runs once the run has returned, as the user's own click waits in the
// queue; while the run's failure message stands it is dropped, as a click on the window
// disabled under a box is lost. The run's clock is where the test acts, half-way through.
#include "run_fixture.h"

#include "platform/toolkit/backend.h"
#include "rename/run_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using renametest::Files;
using renametest::Renamed;
using renametest::Session;
using renametest::Untouched;
using testsupport::FailureMessage;
using testsupport::UndoQuestion;

const std::vector<std::string> kOld = {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
const std::vector<std::string> kNew = {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg",
                                       "trip0003.jpg", "trip0004.jpg", "trip0005.jpg"};

// The run's clock, which calls the test's act at its read `at` (the run reads it as it starts
// and after each entry) and stands still otherwise.
class ActingClock {
public:
    ActingClock(int at, std::function<void()> act) {
        At() = at;
        Act() = std::move(act);
        Reads() = 0;
        RunDisplay::SetClock(&Read);
    }
    ~ActingClock() {
        RunDisplay::SetClock(nullptr);
        Act() = nullptr;
    }
    ActingClock(const ActingClock&) = delete;
    ActingClock& operator=(const ActingClock&) = delete;

private:
    static int& At() {
        static int at = 0;
        return at;
    }
    static int& Reads() {
        static int reads = 0;
        return reads;
    }
    static std::function<void()>& Act() {
        static std::function<void()> act;
        return act;
    }
    static RunDisplay::Clock::time_point Read() {
        if (Reads()++ == At() && Act()) {
            const std::function<void()> act = Act();
            act();
        }
        return RunDisplay::Clock::time_point();
    }
};

// A command as another program sends it to the dialog's window.
void SendCommand(Session& s, UINT id, UINT code) {
    backend::Send(s.dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), code), 0);
}

// The box that comes after the run, if any: the second run's failure, or the undo's question.
enum class BoxAfter { none, failure, undoQuestion };

TEST(InputDuringRun, WaitsForTheRunAndNeverStartsInsideIt) {
    const struct {
        const char* what;
        std::function<void(Session&)> send;
        std::vector<int> answers; // to the boxes after the run
        bool ends;                // the process ends once the run is done
        Files folder;             // the folder at the end
        BoxAfter box;
        int copyMode; // m_bCopyMode, and the mark of 1014, at the end
    } cases[] = {
        {"Start Change clicked: a second run, after the first, which finds the old names gone",
         [](Session& s) { model::Click(s.dialog, IDC_START_CHANGE); },
         {},
         false,
         Renamed(kOld, kNew),
         BoxAfter::failure,
         0},
        {"the close box: the process ends once the run is whole",
         [](Session& s) { SendCommand(s, IDCANCEL, BN_CLICKED); },
         {},
         true,
         Renamed(kOld, kNew),
         BoxAfter::none,
         0},
        {"閉じる clicked",
         [](Session& s) { model::Click(s.dialog, IDOK); },
         {},
         true,
         Renamed(kOld, kNew),
         BoxAfter::none,
         0},
        {"the copy box clicked: its mark flips at once, its flag after the run, which renamed",
         [](Session& s) { model::Click(s.dialog, IDC_COPY_RENAME); },
         {},
         false,
         Renamed(kOld, kNew),
         BoxAfter::none,
         1},
        {"the undo sent: it asks after the run, and undoes the run whole",
         [](Session& s) { SendCommand(s, IDM_UNDO, 0); },
         {IDYES},
         false,
         Untouched(kOld),
         BoxAfter::undoQuestion,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Make(kOld);
        s.Select(kOld);
        s.Set(IDC_HEADER, "trip");
        model::AnswerMessageBoxes(c.answers);
        // What the folder held when each box came: every box after the run sees it whole.
        std::vector<Files> atEachBox;
        model::SetMessageBoxHook(
            [&](const model::MessageBoxRecord&) { atEachBox.push_back(s.Folder()); });
        std::vector<Files> whileRunning;
        bool ended = false;
        {
            const ActingClock clock(3, [&] {
                whileRunning.push_back(s.Folder());
                c.send(s);
                // Still the run's folder: nothing ran.
                whileRunning.push_back(s.Folder());
            });
            try {
                s.Start();
            } catch (const model::ProcessExit& exit) {
                ended = true;
                EXPECT_EQ(exit.status, 0);
            }
        }
        model::SetMessageBoxHook(nullptr);
        model::AnswerMessageBoxes({});

        ASSERT_EQ(whileRunning.size(), 2u) << "the clock did not act";
        EXPECT_EQ(whileRunning[0], whileRunning[1]);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(s.Folder(), c.folder);
        std::vector<std::string> boxes;
        if (c.box == BoxAfter::failure)
            boxes.push_back(FailureMessage("trip0000.jpg"));
        else if (c.box == BoxAfter::undoQuestion)
            boxes.push_back(UndoQuestion(static_cast<int>(kOld.size()), s.Text(IDC_DIRECTORY)));
        EXPECT_EQ(s.Messages(), boxes);
        for (const Files& folder : atEachBox)
            EXPECT_EQ(folder, Renamed(kOld, kNew)) << "a box came before the run was done";
        EXPECT_EQ(s.dialog.m_bCopyMode, c.copyMode);
        EXPECT_EQ(model::Check(s.dialog, IDC_COPY_RENAME), c.copyMode);
        if (!ended) {
            EXPECT_EQ(s.Text(IDC_RENAMED_COUNT),
                      c.answers.empty() ? std::to_string(kOld.size()) : "");
        }
    }
}

// While the run's failure message stands, the dialog under it takes nothing: a click there is
// lost (and a check box keeps its mark), as on the window the system disables under a box.
TEST(InputDuringRun, IsDroppedWhileTheRunsBoxStands) {
    Session s;
    s.Make(kOld);
    s.Select(kOld);
    s.Set(IDC_HEADER, "trip");
    s.dir.Write("trip0002.jpg", "already here");
    model::SetMessageBoxHook([&](const model::MessageBoxRecord&) {
        model::Click(s.dialog, IDC_START_CHANGE);
        model::Click(s.dialog, IDC_COPY_RENAME);
        SendCommand(s, IDCANCEL, BN_CLICKED);
    });
    s.Start();
    model::SetMessageBoxHook(nullptr);

    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0002.jpg")});
    EXPECT_EQ(s.dialog.m_bCopyMode, 0);
    EXPECT_EQ(model::Check(s.dialog, IDC_COPY_RENAME), 0);
    Files expected = Renamed({"p0.jpg", "p1.jpg"}, {"trip0000.jpg", "trip0001.jpg"});
    for (size_t i = 2; i < kOld.size(); ++i)
        expected[kOld[i]] = Session::ContentOf(kOld[i]);
    expected["trip0002.jpg"] = "already here";
    EXPECT_EQ(s.Folder(), expected);
}

} // namespace
