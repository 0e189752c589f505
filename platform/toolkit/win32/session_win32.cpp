// The Win32 toolkit backend's session: the modal run of a dialog on real HWNDs and messages,
// its menu commands (the system menu and the controls' context menus, which the dialog
// procedure shows), message boxes, painting and the restart registration. The controls'
// window operations are in controls_win32.cpp, the picker in filedialog_win32.cpp and the
// process's start and end in exit_win32.cpp.
//
// The modal run is our own. The dialog is created modeless from its template and driven by
// a plain GetMessage/TranslateMessage/DispatchMessage loop that never calls IsDialogMessage:
// keys then reach the focused control alone, so Tab does not move the focus and Enter and
// Escape press no button, while the window's close command (the close box, Close on the
// system menu, Alt+F4) still arrives as WM_CLOSE and becomes IDCANCEL.
//
// A long handler (a run of thousands of files, its undo, a large Browse or drop) neither
// dispatches the queue nor returns to the loop for minutes. Windows takes a window whose thread
// has not looked at its queue for five seconds for hung: it ghosts it, adds "not responding" to
// its title and offers to end the program. So while a handler runs, the session looks at the
// queue (PeekMessage without removing anything, KeepAlive) each time the handler paints or
// sends its controls a message, at most ten times a second: posted input (clicks, keys, the
// close box, drops) stays queued for after the handler, and what other threads and programs
// send is answered meanwhile (a screen reader's questions, the system's "are you there"
// WM_NULL). A command among them never starts inside the handler (dialog::Command keeps it for
// after, or drops it under a box), and a change that another program sends to a control is
// refused while a handler works (ControlProcedure).
#include "platform/system/win32/win32.h"

#include "platform/dialog_template.h"
#include "platform/system/native.h"
#include "platform/toolkit/backend.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win32drop {
// Files dropped on a dialog's window (drop_win32.cpp): handed to the dialog, or refused.
void Deliver(CDialog& dialog, HWND window, WPARAM drop);
void Refuse(WPARAM drop);
} // namespace win32drop

namespace win32session {

// The program's own messages being handled now (controls_win32.cpp).
extern int g_programSends;
// The controls' own handling of a message under way (ControlProcedure): what a control gets
// meanwhile, it sends itself.
int g_controlDepth = 0;

// Sets both counts to nothing for as long as it lives, and back: what comes then is no message
// of the program's nor of a control's own.
class FromOutside {
public:
    FromOutside() : m_sends(g_programSends), m_depth(g_controlDepth) {
        g_programSends = 0;
        g_controlDepth = 0;
    }
    ~FromOutside() {
        g_programSends = m_sends;
        g_controlDepth = m_depth;
    }
    FromOutside(const FromOutside&) = delete;
    FromOutside& operator=(const FromOutside&) = delete;

private:
    int m_sends;
    int m_depth;
};

// While a handler runs, looks at the queue at most every kKeepAliveInterval, so that the system
// sees the window's thread alive; the sent messages waiting are handled, the posted ones stay.
// Outside a handler the loop looks at it anyway. Called as the handler paints and sends, and
// between the pieces of a long copy and the waits for a file held for a moment
// (sys::native::g_whileBusy).
void KeepAlive() {
    constexpr DWORD kKeepAliveInterval = 100;
    static DWORD last = 0;
    if (!dialog::HandlerRunning())
        return;
    const DWORD now = GetTickCount();
    if (now - last < kKeepAliveInterval)
        return;
    last = now;
    // What the look hands over was sent by other threads and programs.
    const FromOutside outside;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    // A wait of no time besides: Wine reads the desktop's own events (its window manager's
    // pings, a drag over the window) only when the thread waits for messages, and a look that
    // finds one waiting (a paint) would leave them unread.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace win32session

namespace {

// One modal run in progress. Runs nest (a dialog opened from a handler of another), so each
// knows the one it interrupted.
struct ModalRun {
    CDialog* dialog;
    HWND window;
    bool ended;
    ModalRun* outer;
};

ModalRun* g_innermostRun = nullptr;

ModalRun* FindRun(const CDialog& dialog) {
    for (ModalRun* run = g_innermostRun; run != nullptr; run = run->outer) {
        if (run->dialog == &dialog)
            return run;
    }
    return nullptr;
}

HWND ToHwnd(backend::Handle handle) { return static_cast<HWND>(handle); }

// When the last handler ended (GetTickCount), for the drops that came while it ran.
DWORD g_handlerEnded = 0;
bool g_anyHandlerEnded = false;

void NoteHandlerEnd() {
    if (dialog::HandlerRunning())
        return;
    g_handlerEnded = GetTickCount();
    g_anyHandlerEnded = true;
}

// Whether the message being handled was posted before the last handler ended, that is while
// it ran (anything posted before it began was handled before it).
bool PostedWhileAHandlerRan() {
    return g_anyHandlerEnded &&
           static_cast<LONG>(static_cast<DWORD>(GetMessageTime()) - g_handlerEnded) < 0;
}

// A dialog's menu commands (CDialog::AddMenuCommand): the items added to its system menu and
// those of its controls' context menus, which are built each time one opens.
struct MenuCommand {
    HWND dialog;
    UINT id;
    CString text;
    bool systemMenu;
    HWND control;
    bool enabled;
};

std::vector<MenuCommand>& MenuCommands() {
    static std::vector<MenuCommand> commands;
    return commands;
}

const MenuCommand* FindSystemCommand(HWND dialog, UINT id) {
    for (const MenuCommand& command : MenuCommands()) {
        if (command.dialog == dialog && command.systemMenu && command.id == id)
            return &command;
    }
    return nullptr;
}

void ForgetMenuCommands(HWND dialog) {
    std::vector<MenuCommand>& commands = MenuCommands();
    for (size_t i = commands.size(); i > 0; --i) {
        if (commands[i - 1].dialog == dialog)
            commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

// The system menu's items show the state the dialog last gave its commands.
void ShowSystemMenuStates(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (menu == nullptr)
        return;
    for (const MenuCommand& command : MenuCommands()) {
        if (command.dialog == dialog && command.systemMenu)
            EnableMenuItem(menu, command.id,
                           MF_BYCOMMAND | (command.enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// The context menu of the control, when it has one: at the mouse, or for the keyboard (the
// point -1, -1) at the control's top left corner. The chosen command reaches the dialog once
// the menu is gone, as a menu's WM_COMMAND. False when the control has no menu.
bool ShowContextMenu(CDialog& dialog, HWND window, HWND control, LPARAM where) {
    HMENU menu = nullptr;
    for (const MenuCommand& command : MenuCommands()) {
        if (command.dialog != window || command.control == nullptr || command.control != control)
            continue;
        if (menu == nullptr)
            menu = CreatePopupMenu();
        if (menu != nullptr)
            AppendMenuW(menu, MF_STRING | (command.enabled ? MF_ENABLED : MF_GRAYED), command.id,
                        win32::WidenShown(command.text).c_str());
    }
    if (menu == nullptr)
        return false;
    if (!IsWindowEnabled(window)) {
        DestroyMenu(menu);
        return true;
    }
    POINT point = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == -1) {
        point = {4, 4};
        ClientToScreen(control, &point);
    }
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
        point.x, point.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen != 0) {
        dialog::Command(dialog, chosen, 0);
        NoteHandlerEnd();
    }
    return true;
}

// The template's layout was drawn for MS PGothic, whose Latin letters (which set the size of a
// dialog unit) are wide beside its kana and kanji. A system without that font (a Windows 11 of
// another language without the Japanese supplemental fonts) gives the dialog another, and
// where that font's Japanese is wider in dialog units a label wraps ("ディレクト" over "リ") or
// a check box's text is cut. The dialog is then made larger by the factor its widest text
// needs, every control with it, so that each text shows whole. With the template's own font
// every text fits and nothing moves.
struct TextNeed {
    double x = 1.0;
    double y = 1.0;
};

void MeasureText(HWND control, HDC dc, TextNeed& need) {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(control, text, 256);
    if (length <= 0)
        return;
    wchar_t className[16] = {};
    GetClassNameW(control, className, 16);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    RECT client = {};
    GetClientRect(control, &client);
    LONG room = client.right - client.left;
    const LONG height = client.bottom - client.top;
    const bool isStatic = lstrcmpiW(className, L"Static") == 0;
    if (isStatic) {
        if ((style & SS_TYPEMASK) != SS_LEFT)
            return;
    } else if (lstrcmpiW(className, L"Button") == 0) {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) {
            // The box and the gap before the text.
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            room -= 4; // the button's edges
        } else {
            return;
        }
    } else {
        return;
    }
    SIZE size = {};
    if (!GetTextExtentPoint32W(dc, text, length, &size) || room <= 0 || height <= 0)
        return;
    if (size.cx > room)
        need.x = std::max(need.x, static_cast<double>(size.cx) / room);
    if (isStatic && size.cy > height)
        need.y = std::max(need.y, static_cast<double>(size.cy) / height);
}

void FitTexts(HWND dialog, HFONT font) {
    HDC dc = GetDC(dialog);
    if (dc == nullptr)
        return;
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    TextNeed need;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        MeasureText(child, dc, need);
    if (previous != nullptr)
        SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    if (need.x <= 1.0 && need.y <= 1.0)
        return;
    // A little over the need, for the rounding of each control's place; never past half as
    // large again, which no font of the kind asks for.
    const double sx = std::min(need.x * 1.02, 1.5);
    const double sy = std::min(need.y * 1.02, 1.5);
    auto scaled = [](LONG value, double factor) {
        return static_cast<int>(static_cast<double>(value) * factor + 0.5);
    };
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT box = {};
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        const int left = scaled(box.left, sx);
        const int top = scaled(box.top, sy);
        MoveWindow(child, left, top, scaled(box.right, sx) - left, scaled(box.bottom, sy) - top,
                   FALSE);
    }
    RECT client = {};
    GetClientRect(dialog, &client);
    RECT frame = {0, 0, scaled(client.right, sx), scaled(client.bottom, sy)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// What a message sent to a control would change in it: its text, its entries, its mark, its
// bar, or the keys typed into it.
bool ChangesControl(UINT message) {
    switch (message) {
    case WM_SETTEXT:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_REPLACESEL:
    case EM_UNDO:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_DIR:
    case LB_ADDFILE:
    case LB_SETCOUNT:
    case BM_SETCHECK:
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_SETSTEP:
    case PBM_STEPIT:
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
        return true;
    default:
        return false;
    }
}

// Each control's own window procedure, which ControlProcedure passes its messages on to. Kept
// here rather than in a window property, as comctl32's SetWindowSubclass keeps its chain: under
// Wine every look at a property is a call to the wineserver, and made each message the program
// sends a control (four a file in a run) cost more than the file's rename.
std::vector<std::pair<HWND, WNDPROC>>& ControlProcedures() {
    static std::vector<std::pair<HWND, WNDPROC>> procedures;
    return procedures;
}

WNDPROC OwnProcedure(HWND control) {
    for (const auto& [window, procedure] : ControlProcedures()) {
        if (window == control)
            return procedure;
    }
    return nullptr;
}

// Every control of the dialog goes through here first.
// Deliberate: while a handler works, a change that another thread or program sends to a control
// (a text set, an entry added to or taken from a list, a mark set, keys) is refused: the run
// reads the selection list entry by entry as it goes, and an entry slipped in would rename a
// file the user never chose. Questions (texts, entries, counts) are answered, and clicks come
// through as commands, which wait for the handler. A context menu, which would run a loop of
// its own inside the handler, does not open then. A click under the handler's box or the
// picker is lost before the control acts on it, so that a check box keeps the mark its flag
// has.
// A message a control gets comes from outside unless it is the program's own (backend::Send) or
// one the control sends itself while it handles another (a button's state as it is clicked):
// another program's or thread's, or input.
LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    using win32session::g_controlDepth;
    const bool fromOutside = win32session::g_programSends == 0 && g_controlDepth == 0;
    if (message == BM_CLICK && !dialog::TakesClicks())
        return 0;
    if (dialog::HandlerRunning() && message == WM_CONTEXTMENU)
        return 0;
    if (dialog::HandlerRunning() && fromOutside) {
        if (ChangesControl(message)) {
            switch (message) {
            case LB_ADDSTRING:
            case LB_INSERTSTRING:
            case LB_DELETESTRING:
            case LB_DIR:
            case LB_ADDFILE:
                return LB_ERR;
            default:
                return 0;
            }
        }
    }
    const WNDPROC own = OwnProcedure(control);
    if (own == nullptr)
        return DefWindowProcW(control, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The control goes: its own procedure takes its last message, and it is forgotten.
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        auto& procedures = ControlProcedures();
        procedures.erase(std::remove_if(procedures.begin(), procedures.end(),
                                        [&](const auto& entry) { return entry.first == control; }),
                         procedures.end());
    }
    ++g_controlDepth;
    const LRESULT result = CallWindowProcW(own, control, message, wParam, lParam);
    --g_controlDepth;
    return result;
}

void WatchControls(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (OwnProcedure(child) != nullptr)
            continue;
        const auto own = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProcedure)));
        if (own != nullptr)
            ControlProcedures().emplace_back(child, own);
    }
}

// The fonts given to the dialogs' controls in place of the template's (ShiftJisFont), each
// deleted once its dialog is gone.
std::vector<std::pair<HWND, HFONT>>& ShiftJisFonts() {
    static std::vector<std::pair<HWND, HFONT>> fonts;
    return fonts;
}

// The template's font with the Shift JIS character set, or null when the dialog's font has it
// already. Wine's dialog manager asks for the template's face with DEFAULT_CHARSET, which a
// process of code page 1252 or 65001 takes for a Western character set: where the face is not
// installed (MS PGothic, without the Japanese supplemental fonts) it gets a Western font
// without kana or kanji, and every label shows as boxes. The program's texts are code page 932
// whatever the process's, and so is the character set of their font; a dialog manager that
// takes the template's own character set gives a font that has it, and that one stays.
HFONT ShiftJisFont(HWND dialog) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HDC dc = font != nullptr ? GetDC(dialog) : nullptr;
    if (dc == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(dc, font);
    const int charset = GetTextCharset(dc);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    LOGFONTW logFont = {};
    if (charset == SHIFTJIS_CHARSET || GetObjectW(font, sizeof(logFont), &logFont) == 0)
        return nullptr;
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    return CreateFontIndirectW(&logFont);
}

// The font the dialog's texts are drawn in: the Shift JIS one, given to every control, where
// the dialog manager's lacks that character set.
HFONT UseShiftJisFont(HWND dialog) {
    HFONT font = ShiftJisFont(dialog);
    if (font == nullptr)
        return reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShiftJisFonts().emplace_back(dialog, font);
    return font;
}

void ForgetShiftJisFont(HWND dialog) {
    std::vector<std::pair<HWND, HFONT>>& fonts = ShiftJisFonts();
    for (size_t i = fonts.size(); i > 0; --i) {
        if (fonts[i - 1].first == dialog) {
            DeleteObject(fonts[i - 1].second);
            fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
    }
}

// The sorted list boxes sort as on a Japanese system, whatever the user's language: the list's
// order is the order the run numbers the files in, and the same choice must get the same
// numbers on every Windows. (An English system puts 秋.jpg after 冬.jpg, a Japanese one before.)
void SortAsOnAJapaneseSystem(HWND dialog) {
    const LCID japanese = MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"ListBox") == 0 &&
            (GetWindowLongW(child, GWL_STYLE) & LBS_SORT) != 0)
            SendMessageW(child, LB_SETLOCALE, japanese, 0);
    }
}

// The icons given to the dialogs' icon controls (ShowIconsAtScreenSize), each destroyed once
// its dialog is gone.
std::vector<std::pair<HWND, HICON>>& ScreenSizeIcons() {
    static std::vector<std::pair<HWND, HICON>> icons;
    return icons;
}

// Each icon control of the template shows its icon's own image of the size icons have on this
// screen (48 pixels at 150 %, 64 at 200 %), loaded here: the system's control may take the
// 32-pixel image and stretch it (Wine 10 does), which shows a blurred icon in a larger frame.
void ShowIconsAtScreenSize(HWND dialog, UINT templateId) {
    const res::DialogTemplate* layout = res::FindDialogTemplate(static_cast<int>(templateId));
    if (layout == nullptr)
        return;
    const int size = GetSystemMetrics(SM_CXICON);
    // The controls are made in the template's order.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (int i = 0; i < layout->controlCount && child != nullptr;
         ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const int resource = layout->controls[i].resourceId;
        if (resource == 0)
            continue;
        HICON icon =
            static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (icon == nullptr)
            continue;
        SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        ScreenSizeIcons().emplace_back(dialog, icon);
    }
}

void ForgetScreenSizeIcons(HWND dialog) {
    std::vector<std::pair<HWND, HICON>>& icons = ScreenSizeIcons();
    for (size_t i = icons.size(); i > 0; --i) {
        if (icons[i - 1].first == dialog) {
            DestroyIcon(icons[i - 1].second);
            icons.erase(icons.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
    }
}

CDialog* DialogOf(HWND window) {
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A control's notification that reaches the dialog may start a handler, which then runs
    // inside the control's own handling of its click: what reaches a control from then on is
    // told apart anew.
    const win32session::FromOutside anew;
    if (message == WM_INITDIALOG) {
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog::SetWindowOf(*dialog, window);
        SortAsOnAJapaneseSystem(window);
        // Before the program's own texts: only the template's are measured.
        FitTexts(window, UseShiftJisFont(window));
        ShowIconsAtScreenSize(window, dialog::TemplateOf(*dialog));
        WatchControls(window);
        return dialog::InitDialog(*dialog);
    }
    CDialog* dialog = DialogOf(window);
    if (dialog == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        dialog::Command(*dialog, LOWORD(wParam), HIWORD(wParam));
        NoteHandlerEnd();
        return TRUE;
    case WM_DROPFILES:
        // Posted by the system; while a run or an undo works it waits in the queue, which
        // the handler does not dispatch.
        // Deliberate: a drop that came while a handler ran is refused when it is reached after
        // it, as one on the disabled window under a box is: taken up then, it would replace the
        // choice the user watched the run work through and end the undo of that run.
        if (PostedWhileAHandlerRan()) {
            win32drop::Refuse(wParam);
            return TRUE;
        }
        win32drop::Deliver(*dialog, window, wParam);
        NoteHandlerEnd();
        return TRUE;
    case WM_CLOSE:
        // The close box, Close on the system menu and Alt+F4 all end here; sent while a
        // handler runs, the close waits for it (dialog::Command).
        dialog::Command(*dialog, IDCANCEL, BN_CLICKED);
        NoteHandlerEnd();
        return TRUE;
    case WM_SYSCOMMAND: {
        // An item the dialog added becomes its command, unless it is greyed; under a box it is
        // dropped and during a run it waits (dialog::Command).
        const MenuCommand* command = FindSystemCommand(window, static_cast<UINT>(wParam & 0xFFF0));
        if (command != nullptr) {
            if (command->enabled)
                dialog::Command(*dialog, command->id, 0);
            NoteHandlerEnd();
            return TRUE;
        }
        // The system's own commands (Move, Size, the menu itself, ...) go on to the default
        // handling, which runs a loop of its own until the user is done.
        // Deliberate: sent while a handler runs, each is dropped but Close, which becomes the
        // window's close command and waits for the handler: the system's loop would dispatch
        // the input that waits for the handler in the middle of it.
        if (dialog::HandlerRunning() && (wParam & 0xFFF0) != SC_CLOSE)
            return TRUE;
        return FALSE;
    }
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam) != 0)
            ShowSystemMenuStates(window);
        return FALSE;
    case WM_CONTEXTMENU:
        // A control passes the message on to its dialog when it has no menu of its own. None
        // opens while a handler runs: its loop would run inside the handler.
        if (dialog::HandlerRunning())
            return TRUE;
        return ShowContextMenu(*dialog, window, reinterpret_cast<HWND>(wParam), lParam) ? TRUE
                                                                                        : FALSE;
    case WM_NCDESTROY:
        ForgetMenuCommands(window);
        // The controls are gone by now, and their font can go with them.
        ForgetShiftJisFont(window);
        ForgetScreenSizeIcons(window);
        if (ModalRun* run = FindRun(*dialog))
            run->window = nullptr;
        SetWindowLongPtrW(window, DWLP_USER, 0);
        if (dialog::WindowOf(*dialog) == window)
            dialog::SetWindowOf(*dialog, nullptr);
        return FALSE;
    default:
        return FALSE;
    }
}

// Places the window at the centre of its owner, or of the work area without one, kept on
// the screen.
void Centre(HWND window, HWND owner) {
    RECT box = {};
    GetWindowRect(window, &box);
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &around);
    const LONG width = box.right - box.left;
    const LONG height = box.bottom - box.top;
    LONG x = around.left + (around.right - around.left - width) / 2;
    LONG y = around.top + (around.bottom - around.top - height) / 2;
    if (x + width > area.right)
        x = area.right - width;
    if (y + height > area.bottom)
        y = area.bottom - height;
    if (x < area.left)
        x = area.left;
    if (y < area.top)
        y = area.top;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

namespace backend {

intptr_t RunModal(CDialog& dialog, Handle owner) {
    HWND ownerWindow = ToHwnd(owner);
    // The owner is disabled for the run, as a modal dialog does, and only when it was
    // enabled, so that the run gives back what it found.
    bool reenableOwner = false;
    if (ownerWindow != nullptr && IsWindowEnabled(ownerWindow)) {
        EnableWindow(ownerWindow, FALSE);
        reenableOwner = true;
    }

    ModalRun run = {&dialog, nullptr, false, g_innermostRun};
    g_innermostRun = &run;
    // A Unicode dialog, and so Unicode controls: the system hands their texts over as UTF-16,
    // never through the process's code page.
    HWND window =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog::TemplateOf(dialog)),
                           ownerWindow, DialogProcedure, reinterpret_cast<LPARAM>(&dialog));
    // The initialisation may already have ended the run, or destroyed the window.
    run.window = window != nullptr && IsWindow(window) ? window : nullptr;

    if (run.window != nullptr && !run.ended) {
        Centre(run.window, ownerWindow);
        ShowWindow(run.window, SW_SHOWNORMAL);
        UpdateWindow(run.window);
        while (!run.ended && run.window != nullptr) {
            MSG message;
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // WM_QUIT belongs to the loop outside this run: hand it on.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            if (got == -1)
                break;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    g_innermostRun = run.outer;

    // The owner comes back before the dialog goes, so that activation returns to it rather
    // than to another program's window.
    if (reenableOwner)
        EnableWindow(ownerWindow, TRUE);
    if (run.window != nullptr) {
        if (ownerWindow != nullptr && GetActiveWindow() == run.window)
            SetActiveWindow(ownerWindow);
        DestroyWindow(run.window);
    }
    if (window == nullptr)
        return -1;
    return dialog::ModalResult(dialog);
}

void EndModal(CDialog& dialog, int) {
    if (ModalRun* run = FindRun(dialog)) {
        // The loop sees the flag after the message being handled; the window goes when the
        // loop is left.
        run->ended = true;
        if (run->window != nullptr)
            PostMessageW(run->window, WM_NULL, 0, 0);
        return;
    }
    if (dialog::WindowOf(dialog) != nullptr)
        DestroyWindow(ToHwnd(dialog::WindowOf(dialog)));
}

int MessageBox(Handle owner, const char* text, const char* caption, UINT type) {
    return MessageBoxW(ToHwnd(owner), win32::WidenShown(text ? text : "").c_str(),
                       win32::WidenShown(caption ? caption : "").c_str(), type);
}

void Invalidate(Handle window, bool erase) {
    if (window != nullptr)
        InvalidateRect(ToHwnd(window), nullptr, erase ? TRUE : FALSE);
}

void Update(Handle window) {
    if (window != nullptr)
        UpdateWindow(ToHwnd(window));
    win32session::KeepAlive();
}

void AddMenuCommand(Handle dialog, UINT id, const char* text, bool systemMenu,
                    Handle contextControl) {
    HWND window = ToHwnd(dialog);
    if (window == nullptr)
        return;
    MenuCommands().push_back(
        MenuCommand{window, id, CString(text), systemMenu, ToHwnd(contextControl), true});
    if (!systemMenu)
        return;
    if (HMENU menu = GetSystemMenu(window, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, id, win32::WidenShown(text ? text : "").c_str());
    }
}

void EnableMenuCommand(Handle dialog, UINT id, bool enabled) {
    HWND window = ToHwnd(dialog);
    for (MenuCommand& command : MenuCommands()) {
        if (command.dialog == window && command.id == id)
            command.enabled = enabled;
    }
    ShowSystemMenuStates(window);
}

void RegisterRestart(uint32_t flags) {
    // Restart support only: the program takes no command line back after a restart.
    if (flags & 1u)
        RegisterApplicationRestart(nullptr, 0);
}

} // namespace backend
