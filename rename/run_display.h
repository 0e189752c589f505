// How the "Start Change" run shows its progress: the result list, the renamed count and the
// bar.
#pragma once

#include "platform/toolkit.h"

#include <chrono>

// Painting during the run, and during its undo, which shows its progress the same way: only how
// often the controls paint is decided here. A visible list box repaints on every insertion and the
// bar on every step (Wine paints both at once, where Windows waits for the next dispatch for the
// list), and every new text of the count field is laid out anew (under Wine that alone costs about
// what a rename costs). So the result list, the count and the bar do not redraw while the loop
// runs; the count and the bar are painted ten times a second so that they keep moving, and all
// three are drawn whole before the failure message and at the end. The count field gets its text,
// and the bar of a run or an undo its position, whenever they are painted: a bar told its
// position asks the system at once for its repaint even while it does not redraw (under Wine two
// calls to the wineserver, half what a rename costs), and between paints the run answers only the
// system's own looks at the window. At every moment the two can be seen they show the entries
// finished so far; a program that asks them between paints is told what the last paint showed.
class RunDisplay {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPaintInterval{100};
    // Where the display reads the time. A test sets its own clock so that the paints come at
    // the pace it drives, whatever the machine's speed; null (the start) is the steady clock.
    using ClockReader = Clock::time_point (*)();
    static void SetClock(ClockReader reader);
    // The time on the run's clock: the one the display paints by, and the one a copy run's
    // batches are timed by, so that a test's clock places both.
    static Clock::time_point Now();

    // `shown` is the count the display starts from, written into the field unless it is 0: 0
    // for a run, whose count grows from nothing (and leaves an earlier run's text until then);
    // the undo's files still waiting, which it counts down.
    RunDisplay(CListBox& list, CWnd& count, CProgressCtrl& bar, int shown = 0);
    ~RunDisplay() { Finish(); }
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;

    // After each finished entry, with the count to show (the run's entries finished, the undo's
    // files still waiting): the count and the bar are painted once the last paint is old enough.
    void EntryDone(int count);

    // Where the bar of a run goes once an entry is finished, told before EntryDone and given
    // to the bar as it is painted: one step on, as the bar's own PBM_STEPIT of one steps it
    // (past the maximum it starts again above the minimum), or, for the undo, the given
    // position. A copy, whose names come a batch at a time behind their bytes, steps the bar
    // itself; then nothing is told here and the bar is left as it stands.
    void StepBar();
    void SetBar(int position);

    // The count shown, redraw on again and every control painted with what it holds; later
    // calls change nothing.
    // Deliberate: a run that finished no entry leaves the count's text as it was, an earlier
    // run's or empty; the run never clears it.
    void Finish();

private:
    void ShowCount();
    void ShowBar();
    static void PaintNow(CWnd& control);

    CListBox& m_list;
    CWnd& m_countField;
    CProgressCtrl& m_bar;
    Clock::time_point m_lastPaint;
    int m_count;
    int m_shown;
    // The bar's range as it was at the start, and the position it is to show.
    int m_barLow = 0;
    int m_barHigh = 0;
    int m_barAt = 0;
    bool m_barMoved = false; // told a position that the bar has not been given yet
    bool m_done = false;
};
