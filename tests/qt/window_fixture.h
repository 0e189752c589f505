// The desktop program's window, offscreen, as its tests drive it: the fixture that opens the
// window, the wait for a modal window (WhenModal), what a test reads of the picker, the boxes
// and the menu as they show (the *Seen records), and the answers the tests give them.
#pragma once

#include "app/orvane_app.h"
#include "dialog/orvane_dialog.h"
#include "platform/system.h"
#include "platform/toolkit/model/model.h"
#include "platform/toolkit/qt/qt.h"
#include "support/child.h"
#include "support/failure_message.h"
#include "support/run_clock.h"
#include "support/temp_dir.h"
#include "support/toggle_flags.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <langinfo.h>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace qtwindow {

inline std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

inline void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Acts on the next modal window (file dialog, message box) as soon as it shows, from inside
// the handler that opened it. With none within a minute (6,000 ticks, longer on a loaded
// machine, whose ticks come late), the test fails and whatever shows later is closed.
class WhenModal {
public:
    // `act` returns false for a window that is not the one it waits for.
    explicit WhenModal(std::function<bool(QWidget*)> act) : m_act(std::move(act)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) {
                if (++m_waited > 6000) {
                    m_timer.stop();
                    ADD_FAILURE() << "no modal window showed";
                }
                return;
            }
            if (!m_act(modal))
                return;
            m_timer.stop();
            m_acted = true;
        });
        m_timer.start();
    }
    bool acted() const { return m_acted; }

private:
    std::function<bool(QWidget*)> m_act;
    QTimer m_timer;
    int m_waited = 0;
    bool m_acted = false;
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        model::Reset();
        model::Open(dialog);
        theApp.m_pMainWnd = &dialog;
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), 60000));
        Settle();
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        model::Close(dialog);
        model::Reset();
    }

    QWidget* window() const { return qtview::WindowOf(dialog); }
    template <class Widget> Widget* Get(int id) const {
        Widget* widget = qobject_cast<Widget*>(qtview::ControlOf(dialog, id));
        EXPECT_NE(widget, nullptr) << "control " << id;
        return widget;
    }
    std::string Shown(int id) const {
        Settle();
        QLineEdit* edit = Get<QLineEdit>(id);
        return edit != nullptr ? Utf8(edit->text()) : std::string();
    }
    std::vector<std::string> Rows(int id) const {
        Settle();
        std::vector<std::string> rows;
        EXPECT_NE(qtview::ControlOf(dialog, id), nullptr);
        for (const QString& row : qtview::ShownRows(dialog, id))
            rows.push_back(Utf8(row));
        return rows;
    }
    // Replaces an edit's text by typing, as a user does.
    void Type(int id, const std::string& text) {
        QLineEdit* edit = Get<QLineEdit>(id);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(text.c_str()));
    }
    void Click(int id) {
        QTest::mouseClick(qtview::ControlOf(dialog, id), Qt::LeftButton);
        Settle();
    }
    // a.jpg, b.jpg and c.jpg written in the folder ("photo <name>"), chosen as Browse leaves
    // them, and the folder typed as the working folder: the names, in order.
    std::vector<std::string> ChooseThreePhotos(const testsupport::TempDir& folder) {
        const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg"};
        for (const std::string& name : names) {
            folder.Write(name, "photo " + name);
            dialog.m_listSelected.AddString(name.c_str());
        }
        dialog.m_nSelectedCount = 3;
        Type(IDC_DIRECTORY, folder.path());
        return names;
    }

    COrvane dialog;
};

// Fills Qt's own file dialog as a user does: puts the names into its file-name box and
// presses its Open button. Returns what the dialog showed when it opened.
struct PickerSeen {
    std::string title;
    std::string folder;
    QStringList filters;
    std::string selectedFilter;
    bool multiple = false;
    QStringList chosen;    // what the dialog took, in its order
    QStringList shown;     // the names its view listed once the typed ones were taken
    QString font;          // the family its name box shows in
    bool bothEnds = false; // its views cut long names in the middle, keeping both ends
};

inline QStringList ListedNames(QFileDialog* picker) {
    QStringList names;
    if (auto* view = picker->findChild<QListView*>("listView")) {
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names.push_back(view->model()->index(row, 0, view->rootIndex()).data().toString());
    }
    return names;
}

// How the names reach the file-name box: pasted with the keyboard, written whole by assistive
// technology (AT-SPI sets an edit's text without keys), or set by a program (QLineEdit's
// setText, which is not held up by the paste's per-character bookkeeping).
enum class Entry { Keys, Accessibility, Program };

// The picker's file-name box and its buttons. False, with a failure and the picker rejected,
// when Qt's file dialog has none.
inline bool FindNameBox(QFileDialog* picker, QLineEdit*& name, QDialogButtonBox*& buttons) {
    name = picker->findChild<QLineEdit*>("fileNameEdit");
    buttons = picker->findChild<QDialogButtonBox*>("buttonBox");
    if (name != nullptr && buttons != nullptr)
        return true;
    ADD_FAILURE() << "Qt's file dialog without its file-name box";
    picker->reject();
    return false;
}

// `filter`: the type the user puts in force first (its index in the list), or -1; `listed`:
// a name the user waits to see listed before typing (the folder is read in the background).
inline std::function<bool(QWidget*)> FillPicker(const std::string& typed, PickerSeen& seen,
                                                int filter = -1, const char* listed = nullptr,
                                                Entry entry = Entry::Keys) {
    return [typed, &seen, filter, listed, entry](QWidget* modal) {
        auto* picker = qobject_cast<QFileDialog*>(modal);
        if (picker == nullptr)
            return false;
        seen.title = Utf8(picker->windowTitle());
        seen.folder = Utf8(picker->directory().absolutePath());
        seen.filters = picker->nameFilters();
        seen.selectedFilter = Utf8(picker->selectedNameFilter());
        seen.multiple = picker->fileMode() == QFileDialog::ExistingFiles;
        QLineEdit* name = nullptr;
        QDialogButtonBox* buttons = nullptr;
        if (!FindNameBox(picker, name, buttons))
            return true;
        if (filter >= 0 && filter < picker->nameFilters().size())
            picker->selectNameFilter(picker->nameFilters()[filter]);
        // Up to a minute, as for Open below: the folder is read in the background.
        if (listed != nullptr &&
            !QTest::qWaitFor([&] { return ListedNames(picker).contains(listed); }, 60000))
            ADD_FAILURE() << "the file dialog did not list " << listed;
        if (entry == Entry::Accessibility) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(name);
            if (accessible == nullptr || accessible->editableTextInterface() == nullptr) {
                ADD_FAILURE() << "the file-name box has no editable accessible text";
                picker->reject();
                return true;
            }
            accessible->editableTextInterface()->replaceText(
                0, static_cast<int>(name->text().size()), QString::fromUtf8(typed.c_str()));
        } else if (entry == Entry::Program) {
            name->setText(QString::fromUtf8(typed.c_str()));
        } else {
            // Pasted in one piece, as the box's completion list would take keys typed one by one.
            QApplication::clipboard()->setText(QString::fromUtf8(typed.c_str()));
            name->setFocus();
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        }
        // The completion the box offers while typing is not taken.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The dialog reads its folder in the background and offers Open once the typed
        // names are found there.
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // Up to a minute: the reading thread may wait long for a core on a loaded machine.
        if (!QTest::qWaitFor([open] { return open->isEnabled(); }, 60000)) {
            ADD_FAILURE() << "the file dialog did not offer to open " << typed;
            picker->reject();
            return true;
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        seen.shown = ListedNames(picker);
        seen.font = QFontInfo(name->font()).family();
        seen.bothEnds = true;
        for (QAbstractItemView* view : picker->findChildren<QAbstractItemView*>())
            seen.bothEnds = seen.bothEnds && view->textElideMode() == Qt::ElideMiddle;
        seen.chosen = picker->selectedFiles();
        QTest::mouseClick(open, Qt::LeftButton);
        if (picker->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take the names: "
                          << Utf8(picker->selectedFiles().join("|")) << " typed "
                          << Utf8(name->text()) << " popup "
                          << (QApplication::activePopupWidget() != nullptr);
            picker->reject();
        }
        return true;
    };
}

struct BoxSeen {
    std::string text;
    bool information = false;
    bool okOnly = false;
    QWidget* parent = nullptr;
};

inline std::function<bool(QWidget*)> ReadBox(BoxSeen& seen) {
    return [&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        seen.text = Utf8(box->text());
        seen.information = box->icon() == QMessageBox::Information;
        seen.okOnly = box->standardButtons() == QMessageBox::Ok;
        seen.parent = box->parentWidget();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
    };
}

// Acts on the context menu as soon as it pops up, from inside the loop that shows it: reads
// its items, then closes it with the key (U, the item's mnemonic, or Escape).
struct MenuSeen {
    std::vector<std::string> items;
    std::vector<bool> enabled;
    bool shown = false;
};

class WhenMenu {
public:
    WhenMenu(MenuSeen& seen, Qt::Key key) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &seen, key] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible()) {
                if (++m_waited > 6000) // a minute, or more on a loaded machine
                    m_timer.stop();
                return;
            }
            m_timer.stop();
            seen.shown = true;
            for (QAction* action : menu->actions()) {
                seen.items.push_back(Utf8(action->text()));
                seen.enabled.push_back(action->isEnabled());
            }
            QTest::keyClick(menu, key);
            // A greyed item's mnemonic leaves the menu open.
            if (menu->isVisible())
                menu->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    int m_waited = 0;
};

struct QuestionSeen {
    std::string text;
    bool yesNo = false;
    bool noIsDefault = false;
    bool asked = false;
};

inline std::function<bool(QWidget*)> Answer(QuestionSeen& seen,
                                            QMessageBox::StandardButton answer) {
    return [&seen, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        seen.asked = true;
        seen.text = Utf8(box->text());
        seen.yesNo = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        seen.noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        return true;
    };
}

// A long run keeps the window painted: the bar and the count show values between the first
// and the last while it goes. The run's clock moves on a millisecond at each entry, so a paint
// interval passes every hundred entries whatever the machine's speed.
class ProgressSeen : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (auto* bar = qobject_cast<QProgressBar*>(watched))
                values.push_back(bar->value());
            else if (auto* edit = qobject_cast<QLineEdit*>(watched))
                counts.push_back(Utf8(edit->text()));
        }
        return false;
    }
    std::vector<int> values;
    std::vector<std::string> counts;
};

inline QAccessibleInterface* AccessibleOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(accessible, nullptr);
    return accessible;
}

// What a screen reader or an automation tool does: the box's toggle action, a button's press
// action, an edit's text set whole or edited in place.
inline void ToggleAction(QWidget* box) {
    AccessibleOf(box)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}
inline void PressAction(QWidget* button) {
    AccessibleOf(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Answers every modal window as it shows (message boxes with OK, the picker with Cancel) and
// notes each in the log.
class AnswerModals {
public:
    explicit AnswerModals(std::vector<std::string>& log) : m_log(log) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_log.push_back("box " + Utf8(box->text()).substr(0, 9));
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            } else if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
                m_log.push_back("picker");
                picker->reject();
            }
        });
        m_timer.start();
    }

private:
    std::vector<std::string>& m_log;
    QTimer m_timer;
};

// What a screen reader does to open a control's context menu: its show-menu action.
inline void ShowMenuAction(QWidget* control) {
    QAccessibleActionInterface* actions = AccessibleOf(control)->actionInterface();
    if (actions == nullptr) {
        ADD_FAILURE() << "control " << Utf8(control->objectName()) << " has no actions";
        return;
    }
    actions->doAction(QAccessibleActionInterface::showMenuAction());
}

// Once armed, closes every menu that pops up and answers every modal window but the one the
// test acts on (No, OK, Cancel), noting each in the log: input that got through to the
// window shows there as a menu, a second question or a run's failure box.
class AnswerOthers {
public:
    explicit AnswerOthers(std::vector<std::string>& log) : m_log(log) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (acting == nullptr)
                return;
            if (QWidget* popup = QApplication::activePopupWidget()) {
                m_log.push_back("menu");
                popup->close();
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal == acting)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_log.push_back("box " + Utf8(box->text()));
                QAbstractButton* no = box->button(QMessageBox::No);
                (no != nullptr ? no : box->button(QMessageBox::Ok))->click();
            } else if (auto* picker = qobject_cast<QFileDialog*>(modal)) {
                m_log.push_back("picker");
                picker->reject();
            }
        });
        m_timer.start();
    }
    // The window the test acts on; nothing is answered before it is set.
    QWidget* acting = nullptr;

private:
    std::vector<std::string>& m_log;
    QTimer m_timer;
};

// A file manager's drag of these URLs onto the widget, at its middle: entered, moved, dropped.
// True when the window took the drop (Qt hands the drop to the widget the desktop's drag is
// over, or to the first of its parents that takes drops).
inline bool DropOn(QWidget* widget, const QList<QUrl>& urls) {
    QWidget* target = widget;
    while (target != nullptr && !target->acceptDrops())
        target = target->parentWidget();
    if (target == nullptr)
        return false;
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = widget->mapTo(target, QPoint(widget->width() / 2, widget->height() / 2));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

inline QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

} // namespace qtwindow
