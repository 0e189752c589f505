// The Win32 toolkit backend's controls: the window operations of platform/toolkit/backend.h on
// real HWNDs and messages, and the common controls' registration. The system's own controls
// hold the state; these calls only reach them.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"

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

} // namespace

namespace backend {

intptr_t Send(Handle window, UINT message, uintptr_t wParam, intptr_t lParam) {
    if (window == nullptr)
        return 0;
    // A handler that only fills a list (Browse, a drop) sends and never paints. Looked at
    // before the message is the program's: what the look hands over comes from outside.
    win32session::KeepAlive();
    const ProgramSend own;
    return SendMessageA(ToHwnd(window), message, wParam, lParam);
}

void SetText(Handle window, const char* text) {
    const ProgramSend own;
    if (window != nullptr)
        SetWindowTextA(ToHwnd(window), text ? text : "");
}

CString GetText(Handle window) {
    CString text;
    if (window == nullptr)
        return text;
    // The length may overstate a multibyte text; the copy says how much there really is.
    const int length = GetWindowTextLengthA(ToHwnd(window));
    if (length <= 0)
        return text;
    char* buffer = text.GetBuffer(length + 1);
    const int copied = GetWindowTextA(ToHwnd(window), buffer, length + 1);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
    return text;
}

bool GetTextExact(Handle window, CString& text) {
    text.Empty();
    if (window == nullptr)
        return true;
    // Read as the control holds it, in UTF-16, and converted here without best fit:
    // GetWindowTextA would hand over a look-alike for a character the code page lacks.
    const int length = GetWindowTextLengthW(ToHwnd(window));
    if (length <= 0)
        return true;
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(ToHwnd(window), &wide[0], length + 1);
    wide.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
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
