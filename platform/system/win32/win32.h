// The Win32 headers for the platform layer's Windows files (system axis, win32 backend; the
// win32 toolkit backend and the Windows tests include it too). Include this first, before any
// platform header: platform/types.h then finds the system's own constants and leaves them be.
// The order is checked: this header refuses to come after platform/types.h, and
// platform/types.h refuses a <windows.h> that came without this header.
//
// <windows.h> maps many API names to their A or W form with macros (SendMessage becomes
// SendMessageA, ...). Those names are also methods of our toolkit classes (CWnd::SendMessage,
// CWnd::SetWindowText, ...), and the macros would rename the methods in every file that
// includes both. They are undefined here; Win32 files call the A or W function by its full
// name.
#pragma once

#ifdef ORVANE_PLATFORM_TYPES_H
#error "platform/system/win32/win32.h must be included before every other platform header"
#endif
#define ORVANE_WIN32_H 1

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>

#include <commctrl.h>

#undef SendMessage
#undef PostMessage
#undef SetWindowText
#undef GetWindowText
#undef GetWindowTextLength
#undef SetDlgItemText
#undef GetDlgItemText
#undef SendDlgItemMessage
#undef MessageBox
#undef CreateDialog
#undef CreateDialogParam
#undef DialogBox
#undef DialogBoxParam
#undef LoadString
#undef GetMessage
#undef DispatchMessage
#undef CopyFile
#undef MoveFile
#undef CreateFile
#undef DeleteFile
#undef GetCurrentDirectory
#undef SetCurrentDirectory
#undef GetModuleFileName
#undef GetComputerName
#undef GetUserName
#undef GetFileAttributes
#undef CreateDirectory
#undef FindWindow
#undef GetClassName
#undef GetObject
#undef InitCommonControlsEx

#include <cstddef>
#include <string>

namespace win32 {

// The UTF-16 text in the code page, only as written: false when a character has no exact form
// there. The system's own conversion would otherwise put a look-alike in its place (under
// code page 932 "é" becomes "e" and "¥" becomes "\", under 1252 "ｐｈｏｔｏ" becomes
// "photo"), and a name built from it would reach another file. `out` is empty on false.
bool NarrowExact(const wchar_t* text, size_t length, std::string& out, UINT codePage = CP_ACP);

} // namespace win32
