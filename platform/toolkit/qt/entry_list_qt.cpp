// The Qt view's list box (EntryList, view_qt.h): the rows drawn straight from the control's
// entries, the scroll bar, and the context menu by mouse and by key.
#include "platform/toolkit/qt/view_qt.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace qtview {

// Draws a list box straight from the model's entries, keeping a copy only of the rows it last
// painted. Refresh takes in the current entry count, resets the scroll bar and asks for a repaint
// when the rows on screen differ from that copy, so it has to run after the entries change. The
// scroll bar's value is the index of the top row, and painting, hit testing and row rectangles all
// count from it. Mouse and keyboard requests for a menu meet in OpenContextMenu, which passes them
// to the control's view.
EntryList::EntryList(model::Window& list, QWidget* parent)
    : QAbstractScrollArea(parent), m_list(list) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // The viewport is filled before each paint, so paintEvent draws only text.
    viewport()->setAutoFillBackground(true);
}

int EntryList::RowHeight() const { return std::max(1, fontMetrics().height()); }

// Counts whole rows: 70 pixels at 16 a row give 4, and the 6 left over show part of a fifth.
int EntryList::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

void EntryList::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // The largest value puts the last entry on the last whole row: 10 entries with 4 visible give
    // 0 to 6.
    bar->setRange(0, std::max(0, m_shown - VisibleRows()));
    bar->setPageStep(VisibleRows());
    bar->setSingleStep(1);
}

std::vector<CString> EntryList::OnScreen() const {
    std::vector<CString> rows;
    const int first = verticalScrollBar()->value();
    // One row more than fits whole, for the one cut at the bottom edge: from row 2 with 4 visible,
    // rows 2 to 6.
    const int last = std::min(m_shown, first + VisibleRows() + 1);
    for (int row = first; row < last; ++row) {
        const CString* entry = m_list.entries.At(row);
        // A missing entry still takes a row, or those after it would move up.
        rows.push_back(entry != nullptr ? *entry : CString());
    }
    return rows;
}

void EntryList::Refresh() {
    const int before = m_shown;
    // Set before UpdateScrollBar and OnScreen, which both read it.
    m_shown = m_list.entries.Count();
    UpdateScrollBar();
    if (OnScreen() != m_painted)
        viewport()->update();
    AnnounceEntries(*this, before);
}

QRect EntryList::RowRect(int row) const {
    const int first = verticalScrollBar()->value();
    // The partly visible row at first + VisibleRows() still has a rectangle; rows off screen get
    // an empty one.
    if (row < first || row >= m_shown || row > first + VisibleRows())
        return QRect();
    return QRect(0, (row - first) * RowHeight(), viewport()->width(), RowHeight());
}

bool EntryList::HasContextMenu() const {
    auto* control = static_cast<Control*>(m_list.view);
    return control != nullptr && control->view != nullptr &&
           control->view->HasContextMenu(*control);
}

void EntryList::ShowMenuLater() {
    // Queued, so the menu opens from the event loop after the caller has returned.
    QMetaObject::invokeMethod(this, [this] { OpenContextMenu(nullptr); }, Qt::QueuedConnection);
}

int EntryList::RowAt(const QPoint& point) const {
    // Checked first because division rounds toward zero: a y of -5 would otherwise hit the top
    // row.
    if (!viewport()->rect().contains(point))
        return -1;
    const int row = verticalScrollBar()->value() + point.y() / RowHeight();
    return row < m_shown ? row : -1;
}

QString EntryList::Row(int row) const {
    if (row < 0 || row >= m_shown)
        return QString();
    const CString* entry = m_list.entries.At(row);
    return entry != nullptr ? Decode(*entry) : QString();
}

void EntryList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int height = RowHeight();
    const int indent = fontMetrics().averageCharWidth() / 2 + 1;
    // Recorded as drawn, for Refresh to compare with.
    m_painted = OnScreen();
    for (size_t i = 0; i < m_painted.size(); ++i) {
        const QRect line(indent, static_cast<int>(i) * height, viewport()->width() - indent,
                         height);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         Decode(m_painted[i]));
    }
}

void EntryList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, so it is worked out again.
    UpdateScrollBar();
}

void EntryList::scrollContentsBy(int, int) { viewport()->update(); }

bool EntryList::OpenContextMenu(const QPoint* globalPoint) {
    auto* control = static_cast<Control*>(m_list.view);
    if (control == nullptr || control->view == nullptr)
        return false;
    // Without a point, as from the keyboard, the menu opens just inside the top left corner.
    const QPoint at = globalPoint != nullptr ? *globalPoint : viewport()->mapToGlobal(QPoint(4, 4));
    return control->view->ShowContextMenu(*control, at);
}

void EntryList::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint at = event->globalPos();
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    if (OpenContextMenu(keyboard ? nullptr : &at))
        event->accept();
    else
        event->ignore();
}

void EntryList::keyPressEvent(QKeyEvent* event) {
    // The menu key and Shift+F10 open the context menu, as in the system's list box; some
    // platforms send the menu key as a context menu event of its own instead.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    // When no menu opens, the key goes on to the switch below and its default case.
    if ((menuKey || shiftF10) && OpenContextMenu(nullptr)) {
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace qtview
