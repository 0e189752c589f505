#include "rename/run_display.h"

#include "platform/runtime.h"

#include <cstddef>

namespace {

// The renamed count as decimal text.
constexpr size_t kCountTextBytes = 20;

RunDisplay::ClockReader g_clock = nullptr;

} // namespace

void RunDisplay::SetClock(ClockReader reader) { g_clock = reader; }

RunDisplay::Clock::time_point RunDisplay::Now() { return g_clock ? g_clock() : Clock::now(); }

RunDisplay::RunDisplay(CListBox& list, CWnd& count, CProgressCtrl& bar, int shown)
    : m_list(list), m_countField(count), m_bar(bar), m_lastPaint(Now()), m_count(shown),
      m_shown(0) {
    int range[2] = {0, 0};
    m_bar.SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<intptr_t>(range));
    m_barLow = range[0];
    m_barHigh = range[1];
    m_barAt = static_cast<int>(m_bar.SendMessage(PBM_GETPOS));
    m_list.SetRedraw(FALSE);
    m_countField.SetRedraw(FALSE);
    m_bar.SetRedraw(FALSE);
    ShowCount();
}

void RunDisplay::StepBar() {
    // PBM_STEPIT's rule for a step of one: past the maximum, the step's overshoot counted from
    // the minimum; a range of one position keeps it.
    const long long span = static_cast<long long>(m_barHigh) - m_barLow;
    const long long next = static_cast<long long>(m_barAt) + 1;
    if (span <= 0)
        m_barAt = m_barHigh;
    else if (next > m_barHigh)
        m_barAt = static_cast<int>(m_barLow + (next - m_barLow) % span);
    else
        m_barAt = static_cast<int>(next);
    m_barMoved = true;
}

void RunDisplay::SetBar(int position) {
    m_barAt = position;
    m_barMoved = true;
}

void RunDisplay::EntryDone(int count) {
    m_count = count;
    const Clock::time_point now = Now();
    if (now - m_lastPaint < kPaintInterval)
        return;
    m_lastPaint = now;
    ShowCount();
    ShowBar();
    PaintNow(m_countField);
    PaintNow(m_bar);
    m_countField.SetRedraw(FALSE);
    m_bar.SetRedraw(FALSE);
}

void RunDisplay::Finish() {
    if (m_done)
        return;
    m_done = true;
    ShowCount();
    ShowBar();
    PaintNow(m_list);
    PaintNow(m_countField);
    PaintNow(m_bar);
}

void RunDisplay::ShowCount() {
    if (m_count == m_shown)
        return;
    m_shown = m_count;
    char countText[kCountTextBytes];
    sys::_itoa_s(m_count, countText, sizeof(countText), 10);
    m_countField.SetWindowText(countText);
}

void RunDisplay::ShowBar() {
    if (!m_barMoved)
        return;
    m_barMoved = false;
    m_bar.SendMessage(PBM_SETPOS, static_cast<uintptr_t>(m_barAt));
}

void RunDisplay::PaintNow(CWnd& control) {
    control.SetRedraw(TRUE);
    control.Invalidate();
    control.UpdateWindow();
}
