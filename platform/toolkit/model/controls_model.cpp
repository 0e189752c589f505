// The model's controls: dialogs and controls as plain objects (controls.h). They are the
// state every backend built on them talks to; what differs is the session around them (the
// modal run, message boxes, painting, the process's end), which each such backend has in a
// file of its own: session_model.cpp here, platform/toolkit/qt/ for the desktop view. The
// test driver's acts on them (model.h) are driver_model.cpp's.
#include "platform/toolkit/model/model.h"
#include "platform/toolkit/model/session.h"

#include "platform/toolkit/backend.h"
#include "platform/dialog_template.h"

#include <cctype>
#include <cstring>
#include <map>

namespace model {
namespace {

// Open dialog windows, owned here; a handle is the Window's address.
std::map<const CDialog*, std::unique_ptr<Window>>& OpenWindows() {
    static std::map<const CDialog*, std::unique_ptr<Window>> windows;
    return windows;
}

std::function<void(const MessageBoxRecord&)>& MessageBoxHook() {
    static std::function<void(const MessageBoxRecord&)> hook;
    return hook;
}

std::vector<int>& MessageBoxAnswers() {
    static std::vector<int> answers;
    return answers;
}

std::unique_ptr<Window> Build(const res::DialogTemplate& layout, CDialog& dialog) {
    auto window = std::make_unique<Window>();
    window->dialog = &dialog;
    window->id = layout.id;
    window->className = "#32770";
    window->text = layout.caption;
    window->style = layout.style;
    window->kind = KindOf(window->className, window->style);
    window->cx = layout.cx;
    window->cy = layout.cy;
    for (int i = 0; i < layout.controlCount; ++i) {
        const res::ControlTemplate& control = layout.controls[i];
        auto child = std::make_unique<Window>();
        child->parent = window.get();
        child->id = control.id;
        child->className = control.className;
        child->text = control.text;
        child->style = control.style;
        child->kind = KindOf(child->className, child->style);
        child->resourceId = control.resourceId;
        child->x = control.x;
        child->y = control.y;
        child->cx = control.cx;
        child->cy = control.cy;
        window->children.push_back(std::move(child));
    }
    return window;
}

// The script the next modal run plays (SetModalScript).
std::function<void(CDialog&)>& Script() {
    static std::function<void(CDialog&)> script;
    return script;
}

} // namespace

bool CreateWindowOf(CDialog& dialog) {
    const res::DialogTemplate* layout =
        res::FindDialogTemplate(static_cast<int>(dialog::TemplateOf(dialog)));
    if (layout == nullptr)
        return false;
    std::unique_ptr<Window>& slot = OpenWindows()[&dialog];
    slot = Build(*layout, dialog);
    dialog::SetWindowOf(dialog, slot.get());
    ViewOpened(dialog, *slot);
    return true;
}

namespace {

// The first entry after `start` (all of them when it is -1 or out of range), going round past
// the end, whose whole text equals `text` but for ASCII letter case, as the system list box
// finds one; LB_ERR when there is none.
intptr_t FindExact(const SortedEntries& entries, int start, const char* text) {
    const int count = entries.Count();
    if (text == nullptr || count == 0)
        return LB_ERR;
    const size_t length = std::strlen(text);
    if (start < 0 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const CString& entry = *entries.At(index);
        if (static_cast<size_t>(entry.GetLength()) != length)
            continue;
        bool equal = true;
        for (size_t i = 0; i < length && equal; ++i) {
            const unsigned char a = static_cast<unsigned char>(entry.GetString()[i]);
            const unsigned char b = static_cast<unsigned char>(text[i]);
            equal = a == b || (a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b));
        }
        if (equal)
            return index;
    }
    return LB_ERR;
}

intptr_t ListMessage(Window& list, UINT message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case LB_ADDSTRING: {
        const char* given = reinterpret_cast<const char*>(lParam);
        const char* text = given != nullptr ? given : "";
        const int length = static_cast<int>(std::strlen(text));
        const int index = list.IsSortedList() ? list.entries.Insert(text, length)
                                              : list.entries.Append(text, length);
        ViewChanged(list, Change::Entries);
        return index;
    }
    case LB_DELETESTRING:
        if (!list.entries.Remove(static_cast<int>(wParam)))
            return LB_ERR;
        ViewChanged(list, Change::Entries);
        return list.entries.Count();
    case LB_FINDSTRINGEXACT:
        return FindExact(list.entries, static_cast<int>(wParam),
                         reinterpret_cast<const char*>(lParam));
    case LB_RESETCONTENT:
        list.entries.Clear();
        ViewChanged(list, Change::Entries);
        return 0;
    case LB_GETCOUNT:
        return list.entries.Count();
    case LB_GETTEXTLEN: {
        const CString* entry = list.entries.At(static_cast<int>(wParam));
        return entry ? entry->GetLength() : LB_ERR;
    }
    case LB_GETTEXT: {
        const CString* entry = list.entries.At(static_cast<int>(wParam));
        char* buffer = reinterpret_cast<char*>(lParam);
        if (entry == nullptr || buffer == nullptr)
            return LB_ERR;
        std::memcpy(buffer, entry->GetString(), static_cast<size_t>(entry->GetLength()) + 1);
        return entry->GetLength();
    }
    case LB_INITSTORAGE:
        list.reservedEntries = wParam;
        list.reservedBytes = static_cast<size_t>(lParam);
        list.entries.Reserve(wParam);
        return static_cast<intptr_t>(wParam);
    default:
        return 0;
    }
}

intptr_t ProgressMessage(Window& bar, UINT message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case PBM_SETRANGE: {
        const intptr_t previous = MAKELPARAM(bar.rangeLow, bar.rangeHigh);
        bar.rangeLow = LOWORD(lParam);
        bar.rangeHigh = HIWORD(lParam);
        if (bar.pos < bar.rangeLow)
            bar.pos = bar.rangeLow;
        if (bar.pos > bar.rangeHigh)
            bar.pos = bar.rangeHigh;
        ViewChanged(bar, Change::Progress);
        return previous;
    }
    case PBM_SETSTEP: {
        const int previous = bar.step;
        bar.step = static_cast<int>(static_cast<intptr_t>(wParam));
        return previous;
    }
    case PBM_SETPOS: {
        const int previous = bar.pos;
        int pos = static_cast<int>(static_cast<intptr_t>(wParam));
        if (pos < bar.rangeLow)
            pos = bar.rangeLow;
        if (pos > bar.rangeHigh)
            pos = bar.rangeHigh;
        bar.pos = pos;
        ViewChanged(bar, Change::Progress);
        return previous;
    }
    case PBM_STEPIT: {
        // Past the maximum the bar starts again from the minimum and carries on by what the
        // step overshot (below the minimum, back from the maximum), as the system's control
        // does: 0..120 at 120 with step 1 goes to 1. An empty range keeps its one position.
        const int previous = bar.pos;
        const long long low = bar.rangeLow;
        const long long high = bar.rangeHigh;
        const long long span = high - low;
        long long pos = static_cast<long long>(bar.pos) + bar.step;
        if (span > 0 && pos > high)
            pos = low + (pos - low) % span;
        else if (span > 0 && pos < low)
            pos = high - (low - pos) % span;
        else if (span <= 0)
            pos = high;
        bar.pos = static_cast<int>(pos);
        ViewChanged(bar, Change::Progress);
        return previous;
    }
    case PBM_GETPOS:
        return bar.pos;
    case PBM_GETRANGE: {
        // TRUE asks for the minimum, FALSE for the maximum; a pair of ints at lParam (the
        // system's PBRANGE) receives both.
        if (int* range = reinterpret_cast<int*>(lParam)) {
            range[0] = bar.rangeLow;
            range[1] = bar.rangeHigh;
        }
        return wParam ? bar.rangeLow : bar.rangeHigh;
    }
    default:
        return 0;
    }
}

} // namespace

bool Window::IsSortedList() const { return (style & LBS_SORT) != 0; }

Kind KindOf(const CString& className, uint32_t style) {
    if (className == "Edit")
        return Kind::Edit;
    if (className == "Static")
        return (style & SS_TYPEMASK) == SS_ICON ? Kind::Icon : Kind::Static;
    if (className == "ListBox")
        return Kind::ListBox;
    if (className == "msctls_progress32")
        return Kind::Progress;
    if (className != "Button")
        return Kind::Other;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
        return Kind::CheckBox;
    case BS_AUTOCHECKBOX:
        return Kind::AutoCheckBox;
    case BS_3STATE:
        return Kind::ThreeState;
    case BS_AUTO3STATE:
        return Kind::AutoThreeState;
    case BS_RADIOBUTTON:
        return Kind::RadioButton;
    case BS_AUTORADIOBUTTON:
        return Kind::AutoRadioButton;
    case BS_GROUPBOX:
        return Kind::GroupBox;
    default:
        return Kind::PushButton;
    }
}

bool IsButton(Kind kind) { return kind >= Kind::PushButton && kind <= Kind::GroupBox; }

bool Window::IsAutoCheckbox() const { return kind == Kind::AutoCheckBox; }

int Window::MaxCheckState() const {
    switch (kind) {
    case Kind::CheckBox:
    case Kind::AutoCheckBox:
    case Kind::RadioButton:
    case Kind::AutoRadioButton:
        return BST_CHECKED;
    case Kind::ThreeState:
    case Kind::AutoThreeState:
        return BST_INDETERMINATE;
    default: // push buttons, group boxes and the rest have no check state
        return BST_UNCHECKED;
    }
}

std::vector<MessageBoxRecord>& MessageBoxes() {
    static std::vector<MessageBoxRecord> boxes;
    return boxes;
}

void SetModalScript(std::function<void(CDialog&)> script) { Script() = std::move(script); }

intptr_t RunModalScript(CDialog& dialog, const std::function<void(CDialog&)>& unscripted) {
    if (!CreateWindowOf(dialog))
        return -1;
    dialog::InitDialog(dialog);
    ViewShown(dialog);
    std::function<void(CDialog&)> script = std::move(Script());
    Script() = nullptr;
    struct Closer {
        CDialog& dialog;
        ~Closer() { Close(dialog); }
    } closer{dialog};
    if (script)
        script(dialog);
    else if (unscripted)
        unscripted(dialog);
    return dialog::ModalResult(dialog);
}

void Close(CDialog& dialog) {
    auto open = OpenWindows().find(&dialog);
    if (open != OpenWindows().end()) {
        ViewClosing(dialog, *open->second);
        OpenWindows().erase(open);
    }
    dialog::SetWindowOf(dialog, nullptr);
}

void SetMessageBoxHook(std::function<void(const MessageBoxRecord&)> hook) {
    MessageBoxHook() = std::move(hook);
}

void RecordMessageBox(const MessageBoxRecord& box) {
    MessageBoxes().push_back(box);
    if (MessageBoxHook())
        MessageBoxHook()(MessageBoxes().back());
}

void AnswerMessageBoxes(std::vector<int> answers) { MessageBoxAnswers() = std::move(answers); }

int TakeMessageBoxAnswer() {
    std::vector<int>& answers = MessageBoxAnswers();
    if (answers.empty())
        return 0;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void Reset() {
    MessageBoxes().clear();
    MessageBoxAnswers().clear();
    MessageBoxHook() = nullptr;
    Script() = nullptr;
    ResetPicker();
}

Window* FromHandle(void* handle) { return static_cast<Window*>(handle); }

} // namespace model

// ---- the backend ----------------------------------------------------------------------------

namespace backend {

using model::Window;

intptr_t Send(Handle handle, UINT message, uintptr_t wParam, intptr_t lParam) {
    Window* window = model::FromHandle(handle);
    if (window == nullptr)
        return 0;
    if (message == WM_COMMAND && window->dialog != nullptr) {
        const model::HandlerScope handler;
        dialog::Command(*window->dialog, LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    if (message == WM_SETREDRAW) {
        window->redraw = wParam != 0;
        model::ViewChanged(*window, model::Change::Redraw);
        return 0;
    }
    if (window->kind == model::Kind::ListBox)
        return model::ListMessage(*window, message, wParam, lParam);
    if (window->kind == model::Kind::Progress)
        return model::ProgressMessage(*window, message, wParam, lParam);
    if (model::IsButton(window->kind)) {
        switch (message) {
        case BM_SETCHECK: {
            // A state the button cannot show becomes its highest one, as with the system's
            // buttons: 2 (or any larger value) checks a two-state box, a push button stays 0.
            const uintptr_t highest = static_cast<uintptr_t>(window->MaxCheckState());
            window->check = static_cast<int>(wParam > highest ? highest : wParam);
            model::ViewChanged(*window, model::Change::Check);
            return 0;
        }
        case BM_GETCHECK:
            return window->check;
        case BM_CLICK:
            // Under a handler's box or the picker the dialog takes no click: the mark stays.
            if (!dialog::TakesClicks())
                return 0;
            if (window->IsAutoCheckbox())
                window->check = window->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            else if (window->kind == model::Kind::AutoThreeState) // 0, 1, 2, 0, ...
                window->check = (window->check + 1) % 3;
            model::ViewChanged(*window, model::Change::Check);
            if (window->parent != nullptr)
                Send(window->parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<uint16_t>(window->id), BN_CLICKED),
                     reinterpret_cast<intptr_t>(window));
            return 0;
        default:
            return 0;
        }
    }
    return 0;
}

void SetText(Handle handle, const char* text) {
    if (Window* window = model::FromHandle(handle)) {
        window->text = text;
        window->inexact = false;
        model::ViewChanged(*window, model::Change::Text);
    }
}

CString GetText(Handle handle) {
    Window* window = model::FromHandle(handle);
    return window ? window->text : CString();
}

bool GetTextExact(Handle handle, CString& text) {
    Window* window = model::FromHandle(handle);
    text.Empty();
    if (window == nullptr)
        return true;
    if (window->inexact)
        return false;
    text = window->text;
    return true;
}

Handle Child(Handle dialog, int id) {
    Window* window = model::FromHandle(dialog);
    if (window == nullptr)
        return nullptr;
    for (const auto& child : window->children) {
        if (child->id == id)
            return child.get();
    }
    return nullptr;
}

void AddMenuCommand(Handle dialog, UINT id, const char* text, bool systemMenu,
                    Handle contextControl) {
    Window* window = model::FromHandle(dialog);
    if (window == nullptr)
        return;
    model::MenuCommand command;
    command.id = id;
    command.text = text;
    command.systemMenu = systemMenu;
    if (Window* control = model::FromHandle(contextControl))
        command.contextControl = control->id;
    window->menuCommands.push_back(command);
}

void EnableMenuCommand(Handle dialog, UINT id, bool enabled) {
    Window* window = model::FromHandle(dialog);
    if (window == nullptr)
        return;
    for (model::MenuCommand& command : window->menuCommands) {
        if (command.id == id)
            command.enabled = enabled;
    }
}

} // namespace backend

namespace sys {

BOOL InitCommonControlsEx(uint32_t, uint32_t) { return TRUE; }

} // namespace sys
