// What the dialog shows once a run has ended, whole or stopped at a failure: every control is
// drawn again (its redraw on, invalidated) and holds exactly what the run leaves in it, and the
// result list is drawn before the failure message stands.
#include "run_fixture.h"
#include "support/run_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using renametest::FailureMessage;
using renametest::Session;

// What one control holds, as a user or a reading program could see it.
struct Held {
    int id;
    std::string text;
    std::vector<std::string> entries;
    int check;
    int rangeLow, rangeHigh, step, pos;

    bool operator==(const Held& other) const {
        return id == other.id && text == other.text && entries == other.entries &&
               check == other.check && rangeLow == other.rangeLow && rangeHigh == other.rangeHigh &&
               step == other.step && pos == other.pos;
    }
};

std::ostream& operator<<(std::ostream& out, const Held& held) {
    out << held.id << " text \"" << held.text << "\" check " << held.check << " bar "
        << held.rangeLow << ".." << held.rangeHigh << " step " << held.step << " at " << held.pos
        << " entries";
    for (const std::string& entry : held.entries)
        out << " \"" << entry << "\"";
    return out;
}

std::vector<Held> EveryControl(const Session& s) {
    std::vector<Held> controls;
    for (const auto& child : model::FromHandle(s.dialog.m_hWnd)->children) {
        Held held{child->id,       child->text.str(), {},          child->check,
                  child->rangeLow, child->rangeHigh,  child->step, child->pos};
        for (int i = 0; i < child->entries.Count(); ++i)
            held.entries.push_back(child->entries.At(i)->str());
        controls.push_back(held);
    }
    return controls;
}

Held& Control(std::vector<Held>& controls, int id) {
    for (Held& held : controls) {
        if (held.id == id)
            return held;
    }
    throw std::runtime_error("no control " + std::to_string(id));
}

void ExpectDrawn(const Session& s, const char* when) {
    SCOPED_TRACE(when);
    for (const auto& child : model::FromHandle(s.dialog.m_hWnd)->children)
        EXPECT_TRUE(child->redraw) << "control " << child->id << " does not redraw";
    const model::Window& results = *model::Find(s.dialog, IDC_RENAMED_LIST);
    EXPECT_GT(results.invalidations, 0);
    EXPECT_GT(results.updates, 0);
}

TEST(RunDisplay, EveryControlIsDrawnAndHoldsWhatTheRunLeaves) {
    const int kFiles = 5;
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    for (int i = 0; i < kFiles; ++i) {
        oldNames.push_back("p" + std::to_string(i) + ".jpg");
        newNames.push_back("trip000" + std::to_string(i) + ".jpg");
    }
    // -1: the whole run; else the entry whose new name is taken already.
    for (const int failAt : {-1, 0, 1, kFiles - 1}) {
        for (const bool copy : {false, true}) {
            SCOPED_TRACE("fail at " + std::to_string(failAt) + (copy ? ", copy" : ", rename"));
            Session s;
            s.Make(oldNames);
            s.Select(oldNames);
            s.Set(IDC_HEADER, "trip");
            s.Set(IDC_RENAMED_COUNT, "earlier");
            s.dialog.m_listRenamed.AddString("from an earlier run");
            if (copy) {
                model::Click(s.dialog, IDC_COPY_RENAME);
                ASSERT_EQ(sys::_mkdir(s.Path("new").c_str()), 0);
            }
            if (failAt >= 0)
                s.dir.Write((copy ? "new" + std::string(sys::kPathSeparator) : std::string()) +
                                newNames[static_cast<size_t>(failAt)],
                            "already here");

            const int finished = failAt >= 0 ? failAt : kFiles;
            std::vector<Held> expected = EveryControl(s);
            Control(expected, IDC_RENAMED_LIST)
                .entries.assign(newNames.begin(),
                                newNames.begin() + (failAt >= 0 ? failAt + 1 : kFiles));
            if (finished > 0)
                Control(expected, IDC_RENAMED_COUNT).text = std::to_string(finished);
            Held& bar = Control(expected, IDC_PROGRESS);
            bar.rangeLow = 0;
            bar.rangeHigh = kFiles;
            bar.step = 1;
            bar.pos = finished;

            int boxes = 0;
            model::SetMessageBoxHook([&](const model::MessageBoxRecord& box) {
                ++boxes;
                EXPECT_EQ(box.text.str(), FailureMessage(newNames[static_cast<size_t>(failAt)]));
                // The message stands over a dialog that shows where the run stopped.
                ExpectDrawn(s, "while the failure message stands");
                EXPECT_EQ(EveryControl(s), expected);
            });

            s.Start();

            EXPECT_EQ(boxes, failAt >= 0 ? 1 : 0);
            ExpectDrawn(s, "after the run");
            EXPECT_EQ(EveryControl(s), expected);
        }
    }
}

// While it runs, the count and the bar are painted each time a paint interval of the run's
// clock has passed since the last paint, and not in between; the result list only at the end.
// The test drives the clock, so the paints fall on the same entries on any machine.
TEST(RunDisplay, TheCountAndTheBarArePaintedOncePerPaintInterval) {
    using std::chrono::milliseconds;
    const struct {
        milliseconds step; // how far the clock moves at each read
        int files;
        int paintsDuring;
    } cases[] = {
        {milliseconds(0), 5, 0},    // the clock stands: painted at the end alone
        {milliseconds(25), 10, 2},  // after entries 4 and 8
        {milliseconds(99), 6, 3},   // after entries 2, 4 and 6: each paint waits a whole interval
        {milliseconds(100), 5, 5},  // after every entry
        {milliseconds(1000), 3, 3}, // a slow machine: after every entry, no more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step.count()) + " ms a read, " + std::to_string(c.files) +
                     " files");
        Session s;
        std::vector<std::string> names;
        for (int i = 0; i < c.files; ++i)
            names.push_back("p" + std::to_string(i) + ".jpg");
        s.Make(names);
        s.Select(names);
        s.Set(IDC_HEADER, "trip");
        const model::Window& count = *model::Find(s.dialog, IDC_RENAMED_COUNT);
        const model::Window& list = *model::Find(s.dialog, IDC_RENAMED_LIST);
        const int countBefore = count.updates;
        const int barBefore = s.Bar().updates;
        const int listBefore = list.updates;

        const testsupport::SteppedRunClock clock(c.step);
        s.Start();

        EXPECT_EQ(testsupport::SteppedRunClock::reads(), c.files + 1)
            << "the clock is read as the run starts and after each entry";
        EXPECT_EQ(count.updates - countBefore, c.paintsDuring + 1);
        EXPECT_EQ(s.Bar().updates - barBefore, c.paintsDuring + 1);
        EXPECT_EQ(list.updates - listBefore, 1);
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), std::to_string(c.files));
        EXPECT_EQ(s.Bar().pos, c.files);
    }
}

} // namespace
