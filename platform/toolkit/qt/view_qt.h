// The Qt backend's window: one top-level widget per dialog window of the model, one widget
// per control. Internal to platform/toolkit/qt.
#pragma once

#include "platform/toolkit/model/model.h"

#include <QAbstractListModel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CDialog;
class QEventLoop;

namespace qtview {

class View;

// A sorted list shown straight from the control's entries: the widget holds no copy of the
// names, and only the rows on screen are ever turned into text.
class ListModel : public QAbstractListModel {
public:
    explicit ListModel(model::Window& list, QObject* parent)
        : QAbstractListModel(parent), m_list(list) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Takes the control's entries as they are now.
    void Refresh();
    int Shown() const { return m_shown; }

private:
    model::Window& m_list;
    // The rows the view was told of; the control may hold more or fewer until the next
    // refresh, and the view never asks past them.
    int m_shown = 0;
};

// One control and the widget that shows it (model::Window::view points here).
struct Control {
    model::Window* model = nullptr;
    QWidget* widget = nullptr;
    ListModel* list = nullptr;
    View* view = nullptr;
    bool dirty = true;
};

class View : public QWidget {
public:
    View(CDialog& dialog, model::Window& root);
    ~View() override;

    // The control's state changed: its widget is brought up to date at the next sync.
    void MarkDirty(Control& control);
    // Brings every changed widget up to date with its control.
    void Sync();
    // Shows the window with the focus on the first control that takes it.
    void ShowWindow();
    // What the widgets show that their controls do not hold; empty when they agree.
    std::string Mismatch() const;

    CDialog& dialog() const { return m_dialog; }
    QWidget* ControlWidget(int id) const;

    // The modal run's loop while one runs.
    QEventLoop* loop = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab move no focus: keys belong to the focused control alone.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Build();
    void Apply(Control& control);
    // Runs a message to a control as the user's click, the handler it starts included.
    void Click(Control& control);
    // The window's close command: IDCANCEL to the dialog, later if a handler is running.
    void CloseCommand();
    void PostSync();

    CDialog& m_dialog;
    model::Window& m_root;
    Control m_self;
    std::vector<std::unique_ptr<Control>> m_controls;
    bool m_syncPosted = false;
    bool m_closePending = false;
};

// Ready for widgets: the application object exists.
void EnsureApplication();
// The widget a handle's window is shown in (its top-level for a control), or null.
QWidget* WidgetOf(void* handle);
// True while a handler of any window runs (a click, the close command).
bool InHandler();
// Enters and leaves a handler.
void EnterHandler();
void LeaveHandler();
// True while the windows are being painted from inside a handler.
bool Pumping();

} // namespace qtview
