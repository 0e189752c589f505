// The Win32 toolkit backend's controls: the window operations of platform/toolkit/backend.h on
// real HWNDs and messages, and the common controls' registration. The system's own controls
// hold the state; these calls only reach them. Every text crosses as UTF-16 through the W
// calls, converted from and to the program's code page 932 here (win32.h), so that the
// controls read as written whatever the process's code page.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"

#include <cstring>
#include <string>
#include <utility>

namespace win32session {
// Looks at the queue now and then while a handler runs (session_win32.cpp).
void KeepAlive();
// How many of the program's own messages to its windows are being handled now: what reaches a
// control meanwhile is the program's (or what the control sends itself in answer), anything
// else comes from outside (session_win32.cpp's ControlProcedure asks).
int g_programSends = 0;
} // namespace win32session

namespace {

HWND ToHwnd(backend::Handle handle) { return static_cast<HWND>(handle); }

// The program's own message to a window, for as long as it is handled.
class ProgramSend {
public:
    ProgramSend() { ++win32session::g_programSends; }
    ~ProgramSend() { --win32session::g_programSends; }
    ProgramSend(const ProgramSend&) = delete;
    ProgramSend& operator=(const ProgramSend&) = delete;
};

// The window's text in UTF-16.
std::wstring WideText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, &wide[0], length + 1);
    wide.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return wide;
}

// A list box entry in UTF-16; false for an index out of range.
bool WideEntry(HWND list, uintptr_t index, std::wstring& entry) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR)
        return false;
    entry.assign(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&entry[0]));
    if (copied == LB_ERR)
        return false;
    entry.resize(static_cast<size_t>(copied));
    return true;
}

// The messages whose lParam is a text of the program's: a list box entry to add or to look
// for. A text that is no text of code page 932 is found nowhere and added nowhere: it has no
// form a list could show or give back.
bool TakesText(UINT message) {
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace backend {

intptr_t Send(Handle window, UINT message, uintptr_t wParam, intptr_t lParam) {
    if (window == nullptr)
        return 0;
    // A handler that only fills a list (Browse, a drop) sends and never paints. Looked at
    // before the message is the program's: what the look hands over comes from outside.
    win32session::KeepAlive();
    const ProgramSend own;
    HWND hwnd = ToHwnd(window);
    if (TakesText(message)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        std::wstring wide;
        if (text == nullptr || !win32::Widen(text, std::strlen(text), wide))
            return LB_ERR;
        return SendMessageW(hwnd, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    // An entry's length and text are in code page 932 bytes, as the program counts them: the
    // list itself holds UTF-16.
    if (message == LB_GETTEXTLEN || message == LB_GETTEXT) {
        std::wstring wide;
        if (!WideEntry(hwnd, wParam, wide))
            return LB_ERR;
        const std::string entry = win32::NarrowShown(wide.data(), wide.size());
        if (message == LB_GETTEXT && lParam != 0)
            std::memcpy(reinterpret_cast<char*>(lParam), entry.c_str(), entry.size() + 1);
        return static_cast<intptr_t>(entry.size());
    }
    return SendMessageW(hwnd, message, wParam, lParam);
}

void SetText(Handle window, const char* text) {
    const ProgramSend own;
    if (window != nullptr)
        SetWindowTextW(ToHwnd(window), win32::WidenShown(text ? text : "").c_str());
}

CString GetText(Handle window) {
    if (window == nullptr)
        return CString();
    // A character without an exact form in code page 932 comes back as "?", never as a
    // look-alike; a reader that acts on the text reads it with GetTextExact.
    const std::wstring wide = WideText(ToHwnd(window));
    return CString(win32::NarrowShown(wide.data(), wide.size()));
}

bool GetTextExact(Handle window, CString& text) {
    text.Empty();
    if (window == nullptr)
        return true;
    // Read as the control holds it, in UTF-16, and converted here without best fit.
    const std::wstring wide = WideText(ToHwnd(window));
    std::string narrow;
    if (!win32::NarrowExact(wide.data(), wide.size(), narrow))
        return false;
    text = CString(std::move(narrow));
    return true;
}

Handle Child(Handle dialog, int id) {
    if (dialog == nullptr)
        return nullptr;
    return GetDlgItem(ToHwnd(dialog), id);
}

} // namespace backend

namespace sys {

BOOL InitCommonControlsEx(uint32_t recordSize, uint32_t classes) {
    INITCOMMONCONTROLSEX record = {};
    record.dwSize = recordSize;
    record.dwICC = classes;
    return ::InitCommonControlsEx(&record);
}

} // namespace sys
