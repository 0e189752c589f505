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
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win32drop {
// Files dropped on a dialog's window (drop_win32.cpp).
void Deliver(CDialog& dialog, HWND window, WPARAM drop);
} // namespace win32drop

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
    if (chosen != 0)
        dialog::Command(dialog, chosen, 0);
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

CDialog* DialogOf(HWND window) {
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog::SetWindowOf(*dialog, window);
        SortAsOnAJapaneseSystem(window);
        // Before the program's own texts: only the template's are measured.
        FitTexts(window, UseShiftJisFont(window));
        return dialog::InitDialog(*dialog);
    }
    CDialog* dialog = DialogOf(window);
    if (dialog == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        dialog::Command(*dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DROPFILES:
        // Posted by the system; while a run or an undo works it waits in the queue, which
        // the handler does not dispatch.
        win32drop::Deliver(*dialog, window, wParam);
        return TRUE;
    case WM_CLOSE:
        // The close box, Close on the system menu and Alt+F4 all end here.
        dialog::Command(*dialog, IDCANCEL, BN_CLICKED);
        return TRUE;
    case WM_SYSCOMMAND: {
        // The system's own commands (Move, Close, ...) go on to the default handling; an item
        // the dialog added becomes its command, unless it is greyed.
        const MenuCommand* command = FindSystemCommand(window, static_cast<UINT>(wParam & 0xFFF0));
        if (command == nullptr)
            return FALSE;
        // Nor while the dialog is disabled: a handler's box is open, and its command would
        // start inside that handler.
        if (command->enabled && IsWindowEnabled(window))
            dialog::Command(*dialog, command->id, 0);
        return TRUE;
    }
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam) != 0)
            ShowSystemMenuStates(window);
        return FALSE;
    case WM_CONTEXTMENU:
        // A control passes the message on to its dialog when it has no menu of its own.
        return ShowContextMenu(*dialog, window, reinterpret_cast<HWND>(wParam), lParam) ? TRUE
                                                                                        : FALSE;
    case WM_NCDESTROY:
        ForgetMenuCommands(window);
        // The controls are gone by now, and their font can go with them.
        ForgetShiftJisFont(window);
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
