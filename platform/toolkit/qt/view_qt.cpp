// The Qt backend's window: builds the widgets from the model's controls, keeps them showing
// the controls' state, and turns the user's typing and clicks into the controls' own changes
// and messages.
#include "platform/toolkit/qt/view_qt.h"

#include "platform/toolkit/backend.h"
#include "platform/dialog_template.h"
#include "resource.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <cstdio>

namespace res {
// The icon file of resource 128, embedded at build time (res/orvane.ico).
extern const unsigned char kMainIcon[];
extern const size_t kMainIconSize;
} // namespace res

namespace qtview {

QString Decode(const CString& text) {
    return QString::fromLocal8Bit(text.GetString(), text.GetLength());
}

CString Encode(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

namespace {

// MulDiv as the system rounds it: to the nearest, halves away from zero.
int Scale(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// The dialog font: the template's face where the system has it, else a packaged Japanese
// face with the same characters, at the template's size. Only the faces the system has are
// named: for a face it lacks (the template's, on Linux), Qt asks the font configuration for a
// sorted list of every face as a stand-in, once for each script the window draws, which costs
// about a millisecond of the start before the first paint.
QFont DialogFont(const res::DialogTemplate& layout) {
    QStringList families;
    for (const QString& family : {QString::fromUtf8(layout.fontName), QStringLiteral("IPAPGothic"),
                                  QStringLiteral("Noto Sans CJK JP")}) {
        if (QFontDatabase::hasFamily(family))
            families << family;
    }
    QFont font;
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSize(layout.pointSize > 0 ? layout.pointSize : 9);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The dialog base units of a font, as the system derives them: the average width of the 52
// Latin letters, rounded, and the font's height.
QSize BaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QIcon IconOf(int resourceId) {
    QIcon icon;
    if (resourceId != IDR_MAINFRAME)
        return icon;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(res::kMainIcon),
                                               static_cast<qsizetype>(res::kMainIconSize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    for (int i = 0; i < reader.imageCount() || i == 0; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

// ---- the kinds of control -------------------------------------------------------------------

// The widget of each kind of control: how it is made, brought up to date with the control
// (Apply, with the control's redraw on) and compared with it (Mismatch: what differs, or
// null). One row per model::Kind; a kind with no widget of its own shows as a push button
// (the buttons the dialog does not use) or a label (statics and unknown classes).
struct View::Kinds {
    struct Entry {
        model::Kind kind;
        QWidget* (*make)(View& view, Control& control, const QString& text);
        void (*apply)(Control& control, const model::Window& state);
        const char* (*mismatch)(const Control& control, const model::Window& state);
        bool beneath = false;      // lies beneath the controls it frames
        bool iconSized = false;    // sized to its icon, 32 by 32, as the system does
        bool namedByLabel = false; // its accessible name is the label beside it
    };

    static QWidget* MakeGroup(View& view, Control&, const QString& text) {
        auto* box = new QGroupBox(text, &view);
        // A frame drawn behind the controls it surrounds; clicks go through to them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    static void ApplyGroup(Control& control, const model::Window& state) {
        static_cast<QGroupBox*>(control.widget)->setTitle(Decode(state.text));
    }

    static QWidget* MakeCheck(View& view, Control& control, const QString& text) {
        auto* box = new QCheckBox(text, &view);
        Control* self = &control;
        View* owner = &view;
        // Every change of the mark, not only a click: the accessibility interface's
        // toggle and a program's setChecked change it without one.
        connect(box, &QAbstractButton::toggled, &view,
                [owner, self](bool checked) { owner->Toggled(*self, checked); });
        return box;
    }
    static void ApplyCheck(Control& control, const model::Window& state) {
        auto* box = static_cast<QCheckBox*>(control.widget);
        box->setText(Decode(state.text));
        box->setChecked(state.check == BST_CHECKED);
    }
    static const char* MismatchCheck(const Control& control, const model::Window& state) {
        const auto* box = static_cast<const QCheckBox*>(control.widget);
        return box->isChecked() != (state.check == BST_CHECKED) ? "the check mark differs"
                                                                : nullptr;
    }

    static QWidget* MakePush(View& view, Control& control, const QString& text) {
        auto* button = new QPushButton(text, &view);
        // No default button: Enter presses nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
        Control* self = &control;
        View* owner = &view;
        connect(button, &QAbstractButton::clicked, &view,
                [owner, self] { owner->Request({Command::Press, self, false}); });
        return button;
    }
    static void ApplyPush(Control& control, const model::Window& state) {
        static_cast<QPushButton*>(control.widget)->setText(Decode(state.text));
    }

    static QWidget* MakeEdit(View& view, Control& control, const QString& text) {
        const model::Window& state = *control.model;
        auto* edit = new QLineEdit(text, &view);
        edit->setFrame((state.style & WS_BORDER) != 0);
        edit->setReadOnly((state.style & ES_READONLY) != 0);
        if ((state.style & ES_READONLY) != 0 && (state.style & WS_BORDER) == 0) {
            // A read-only edit without a border reads as a label of the window's colour.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        Control* self = &control;
        View* owner = &view;
        // Whatever changes the text is the control's text at once, as in the system's
        // edit: typing, the accessibility interface's setting of the text, a program's
        // setText. The view's own setting of the control's text is not passed back, so
        // that bytes the widget cannot show as they are stay the control's. While a box or
        // the picker is open the edit takes nothing (the accessibility interface sets the
        // text of a disabled edit too): the widget goes back to the control's text.
        connect(edit, &QLineEdit::textChanged, &view, [owner, self](const QString& shown) {
            if (owner->m_applying)
                return;
            if (InModal()) {
                owner->MarkDirty(*self);
                return;
            }
            model::Window* target = self->model;
            const CString bytes = Encode(shown);
            if (bytes != target->text)
                target->text = bytes;
        });
        return edit;
    }
    static void ApplyEdit(Control& control, const model::Window& state) {
        auto* edit = static_cast<QLineEdit*>(control.widget);
        const QString text = Decode(state.text);
        if (edit->text() != text) {
            edit->setText(text);
            // The system's edit shows a new text from its start.
            edit->setCursorPosition(0);
        }
    }
    static const char* MismatchEdit(const Control& control, const model::Window& state) {
        const auto* edit = static_cast<const QLineEdit*>(control.widget);
        return edit->text() != Decode(state.text) ? "the edit's text differs" : nullptr;
    }

    static QWidget* MakeList(View& view, Control& control, const QString&) {
        auto* list = new EntryList(*control.model, &view);
        control.list = list;
        list->setFrameShape((control.model->style & WS_BORDER) != 0 ? QFrame::StyledPanel
                                                                    : QFrame::NoFrame);
        return list;
    }
    static void ApplyList(Control& control, const model::Window&) { control.list->Refresh(); }
    static const char* MismatchList(const Control& control, const model::Window& state) {
        if (control.list->Shown() != state.entries.Count())
            return "the list shows another number of entries";
        for (int row = 0; row < state.entries.Count(); ++row) {
            if (control.list->Row(row) != Decode(*state.entries.At(row)))
                return "a list entry differs";
        }
        return nullptr;
    }

    static QWidget* MakeProgress(View& view, Control&, const QString&) {
        auto* bar = new QProgressBar(&view);
        bar->setTextVisible(false);
        bar->setFocusPolicy(Qt::NoFocus);
        return bar;
    }
    static void ApplyProgress(Control& control, const model::Window& state) {
        auto* bar = static_cast<QProgressBar*>(control.widget);
        // The bar paints with the rest of the window: a new value would have it repaint at
        // once, on its own, each time.
        bar->setUpdatesEnabled(false);
        // An empty range shows an empty bar (Qt would show its busy animation).
        if (state.rangeHigh > state.rangeLow) {
            bar->setRange(state.rangeLow, state.rangeHigh);
            bar->setValue(state.pos);
        } else {
            bar->setRange(0, 1);
            bar->setValue(0);
        }
        bar->setUpdatesEnabled(true);
    }
    static const char* MismatchProgress(const Control& control, const model::Window& state) {
        const auto* bar = static_cast<const QProgressBar*>(control.widget);
        const bool empty = state.rangeHigh <= state.rangeLow;
        return !empty && (bar->minimum() != state.rangeLow || bar->maximum() != state.rangeHigh ||
                          bar->value() != state.pos)
                   ? "the progress bar differs"
                   : nullptr;
    }

    static QWidget* MakeIcon(View& view, Control& control, const QString&) {
        auto* label = new QLabel(&view);
        const QIcon icon = IconOf(control.model->resourceId);
        // The system sizes an icon control to the icon, 32 by 32.
        label->setPixmap(icon.pixmap(QSize(32, 32)));
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    }
    static QWidget* MakeLabel(View& view, Control&, const QString& text) {
        auto* label = new QLabel(text, &view);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    }
    // A label's text; an icon whose icon is missing shows the control's text instead.
    static void ApplyLabel(Control& control, const model::Window& state) {
        auto* label = static_cast<QLabel*>(control.widget);
        if (label->pixmap().isNull())
            label->setText(Decode(state.text));
    }

    static const char* Agrees(const Control&, const model::Window&) { return nullptr; }

    static const Entry& Of(model::Kind kind) {
        using K = model::Kind;
        static const Entry kTable[] = {
            {K::Other, MakeLabel, ApplyLabel, Agrees},
            {K::Edit, MakeEdit, ApplyEdit, MismatchEdit, false, false, true},
            {K::Static, MakeLabel, ApplyLabel, Agrees},
            {K::Icon, MakeIcon, ApplyLabel, Agrees, false, true},
            {K::ListBox, MakeList, ApplyList, MismatchList, false, false, true},
            {K::Progress, MakeProgress, ApplyProgress, MismatchProgress},
            {K::PushButton, MakePush, ApplyPush, Agrees},
            {K::CheckBox, MakeCheck, ApplyCheck, MismatchCheck},
            {K::AutoCheckBox, MakeCheck, ApplyCheck, MismatchCheck},
            {K::ThreeState, MakePush, ApplyPush, Agrees},
            {K::AutoThreeState, MakePush, ApplyPush, Agrees},
            {K::RadioButton, MakePush, ApplyPush, Agrees},
            {K::AutoRadioButton, MakePush, ApplyPush, Agrees},
            {K::GroupBox, MakeGroup, ApplyGroup, Agrees, true},
        };
        for (const Entry& entry : kTable) {
            if (entry.kind == kind)
                return entry;
        }
        return kTable[0];
    }
};

// ---- the window -----------------------------------------------------------------------------

View::View(CDialog& dialog, model::Window& root)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_dialog(dialog), m_root(root) {
    m_self.model = &root;
    m_self.widget = this;
    m_self.view = this;
    root.view = &m_self;
    setAttribute(Qt::WA_DeleteOnClose, false);
    InstallAccessibility();
    Build();
}

View::~View() {
    m_root.view = nullptr;
    for (const auto& control : m_controls)
        control->model->view = nullptr;
}

void View::Build() {
    const res::DialogTemplate* layout =
        res::FindDialogTemplate(static_cast<int>(dialog::TemplateOf(m_dialog)));
    const QFont font = layout != nullptr ? DialogFont(*layout) : QFont();
    setFont(font);
    UseAsApplicationFont(font);
    const QSize units = BaseUnits(font);
    auto pixels = [&](int x, int y, int cx, int cy) {
        return QRect(Scale(x, units.width(), 4), Scale(y, units.height(), 8),
                     Scale(cx, units.width(), 4), Scale(cy, units.height(), 8));
    };
    setFixedSize(pixels(0, 0, m_root.cx, m_root.cy).size());
    const QIcon windowIcon = IconOf(IDR_MAINFRAME);
    setWindowIcon(windowIcon);

    std::vector<QWidget*> groups;
    int index = 0;
    for (const auto& child : m_root.children) {
        model::Window& control = *child;
        auto entry = std::make_unique<Control>();
        entry->model = &control;
        entry->view = this;
        const QString text = Decode(control.text);
        const Kinds::Entry& kind = Kinds::Of(control.kind);
        QWidget* widget = kind.make(*this, *entry, text);
        if (kind.beneath)
            groups.push_back(widget);
        QRect place = pixels(control.x, control.y, control.cx, control.cy);
        if (kind.iconSized)
            place.setSize(QSize(32, 32));
        widget->setGeometry(place);
        widget->setFont(font);
        widget->setObjectName(control.id != IDC_STATIC ? QString::number(control.id)
                                                       : QStringLiteral("static%1").arg(index));
        if ((control.style & WS_TABSTOP) == 0 && widget->focusPolicy() != Qt::NoFocus)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (kind.namedByLabel)
            widget->setAccessibleName(LabelBeside(m_root, control));
        entry->widget = widget;
        control.view = entry.get();
        m_controls.push_back(std::move(entry));
        ++index;
    }
    // Group boxes lie beneath the controls they frame.
    for (QWidget* group : groups)
        group->lower();

    // Without a window manager nothing else turns Alt+F4 into the close command.
    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    altF4->setContext(Qt::WindowShortcut);
    connect(altF4, &QShortcut::activated, this, [this] { close(); });

    AcceptDrops(*this, m_root);
}

QWidget* View::ControlWidget(int id) const {
    for (const auto& control : m_controls) {
        if (control->model->id == id)
            return control->widget;
    }
    return nullptr;
}

void View::MarkDirty(Control& control) {
    control.dirty = true;
    PostSync();
}

void View::PostSync() {
    if (m_syncPosted)
        return;
    m_syncPosted = true;
    QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
}

void View::Sync() {
    m_syncPosted = false;
    if (m_self.dirty) {
        m_self.dirty = false;
        setWindowTitle(Decode(m_root.text));
    }
    for (const auto& control : m_controls) {
        if (control->dirty)
            Apply(*control);
    }
}

void View::PaintNow(Control& control) {
    if (control.dirty)
        Apply(control);
    control.widget->repaint();
}

void View::Apply(Control& control) {
    const model::Window& state = *control.model;
    // A control with its redraw off keeps what it shows until redraw is back on.
    if (!state.redraw)
        return;
    control.dirty = false;
    struct Applying {
        bool& flag;
        const bool before;
        explicit Applying(bool& applying) : flag(applying), before(applying) { flag = true; }
        ~Applying() { flag = before; }
    } applying(m_applying);
    Kinds::Of(state.kind).apply(control, state);
}

void View::ShowWindow() {
    Sync();
    if (QScreen* here = screen()) {
        const QRect area = here->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    KeepNormalState(*this);
    show();
    // The focus goes to the first control with a tab stop, as the dialog's initialisation
    // returning TRUE asks.
    for (const auto& control : m_controls) {
        if ((control->model->style & WS_TABSTOP) != 0 &&
            control->widget->focusPolicy() != Qt::NoFocus) {
            control->widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void View::Toggled(Control& control, bool checked) {
    if (m_applying)
        return;
    Request({Command::Check, &control, checked});
}

void View::Request(const Command& command) {
    // While a message box or the picker is open, a command is lost, as the system's input to
    // a disabled window is: it would otherwise run once the handler that opened the box has
    // returned, unasked. The widget shows its control's state again (a box's mark).
    if (InModal()) {
        if (command.control != nullptr)
            MarkDirty(*command.control);
        return;
    }
    m_waiting.push_back(command);
    RunWaiting();
}

void View::RunWaiting() {
    // While a handler runs, whatever else would start one waits, as the system's messages
    // wait in the queue: a timer, the accessibility interface or a socket's event that
    // arrives while a run paints is no click in the middle of the run. The handler that is
    // running takes them up once it returns.
    if (InHandler())
        return;
    if (Pumping()) {
        // Painting outside a handler (a control changed from outside the window): the
        // commands run once the event loop has them again.
        if (!m_retryPosted) {
            m_retryPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_retryPosted = false;
                    RunWaiting();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    while (!m_waiting.empty()) {
        // A dialog that has ended takes no more commands.
        if (dialog::ModalResult(m_dialog) != -1) {
            m_waiting.clear();
            return;
        }
        const Command command = m_waiting.front();
        m_waiting.pop_front();
        switch (command.kind) {
        case Command::Press:
            Click(*command.control);
            break;
        case Command::Check:
            // A mark changed in any way is the user's click, so that the dialog's handler
            // sees it and its flag follows; a mark already the control's needs none.
            if ((command.control->model->check == BST_CHECKED) != command.checked)
                Click(*command.control);
            else
                MarkDirty(*command.control);
            break;
        case Command::Close:
            CloseCommand();
            break;
        case Command::Menu:
            RunMenuCommand(command.menuId);
            break;
        }
    }
}

bool View::HasContextMenu(const Control& control) const {
    return std::any_of(m_root.menuCommands.begin(), m_root.menuCommands.end(),
                       [&control](const model::MenuCommand& command) {
                           return command.contextControl != 0 &&
                                  command.contextControl == control.model->id;
                       });
}

bool View::ShowContextMenu(Control& control, const QPoint& globalPoint) {
    // One menu at a time, and none while a handler runs (its input waits, as with the
    // system's queue) or a box or the picker is open (its input is lost).
    if (m_menuOpen || InHandler() || Pumping() || InModal())
        return false;
    QMenu menu(this);
    UINT chosen = 0;
    for (const model::MenuCommand& command : m_root.menuCommands) {
        if (command.contextControl == 0 || command.contextControl != control.model->id)
            continue;
        QAction* action = menu.addAction(Decode(command.text));
        action->setEnabled(command.enabled);
        // Chosen by the mouse, by a key or by the accessibility interface's press (which
        // triggers the item and leaves the menu open): a greyed item is never triggered.
        const UINT id = command.id;
        connect(action, &QAction::triggered, &menu, [&chosen, &menu, id] {
            chosen = id;
            menu.close();
        });
    }
    if (menu.isEmpty())
        return false;
    m_menuOpen = true;
    menu.exec(globalPoint);
    m_menuOpen = false;
    // The command runs once the menu is gone, as a menu's WM_COMMAND arrives after it closed.
    if (chosen != 0)
        Request({Command::Menu, nullptr, false, chosen});
    return true;
}

void View::HoldInput(bool held) {
    if (held == m_held)
        return;
    m_held = held;
    if (held) {
        m_focusBeforeHold = focusWidget();
        // The system greys nothing of a dialog disabled under its box: the controls keep the
        // colours of an inactive window, which is what the dialog is while its box is on top.
        m_paletteBeforeHold = palette();
        QPalette look = palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = static_cast<QPalette::ColorRole>(role);
            look.setColor(QPalette::Disabled, colorRole, look.color(QPalette::Inactive, colorRole));
        }
        setPalette(look);
    }
    // The controls, not the window: a disabled window would disable the box and the picker
    // it owns with it. Those that take no input (labels, the icon, frames, the bar) stay as
    // they are: a disabled icon would be drawn grey.
    for (const auto& control : m_controls) {
        if (control->widget->focusPolicy() != Qt::NoFocus)
            control->widget->setEnabled(!held);
    }
    if (!held) {
        setPalette(m_paletteBeforeHold);
        if (m_focusBeforeHold != nullptr)
            m_focusBeforeHold->setFocus(Qt::OtherFocusReason);
        m_focusBeforeHold = nullptr;
    }
}

namespace {
// A handler's run, left however it ends (the model's process end is reported by throwing).
struct HandlerRun {
    HandlerRun() { EnterHandler(); }
    ~HandlerRun() { LeaveHandler(); }
    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;
};
} // namespace

void View::Click(Control& control) {
    {
        const HandlerRun run;
        backend::Send(control.model, BM_CLICK, 0, 0);
    }
    // The control's state wins over what the widget did by itself (a check box's mark).
    MarkDirty(control);
}

void View::RunMenuCommand(UINT id) {
    const HandlerRun run;
    backend::Send(&m_root, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), 0), 0);
}

void View::CloseCommand() {
    const HandlerRun run;
    backend::Send(&m_root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void View::closeEvent(QCloseEvent* event) {
    // The window stays until the dialog ends it; its close command is IDCANCEL. While a
    // handler runs it waits, as the system's message would in the queue.
    event->ignore();
    Request({Command::Close, nullptr, false});
}

std::string View::Mismatch() const {
    std::string problems;
    auto report = [&](const model::Window& control, const char* what) {
        char line[160];
        std::snprintf(line, sizeof(line), "control %d: %s; ", control.id, what);
        problems += line;
    };
    if (windowTitle() != Decode(m_root.text))
        report(m_root, "the title differs");
    for (const auto& control : m_controls) {
        const model::Window& state = *control->model;
        if (!state.redraw)
            continue;
        if (const char* what = Kinds::Of(state.kind).mismatch(*control, state))
            report(state, what);
    }
    return problems;
}

} // namespace qtview
