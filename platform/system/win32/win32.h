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

// The code page of every text the program holds: its labels, messages, names and paths are
// code page 932 bytes inside, whatever code page the system or the manifest gives the process.
// Each text crosses to Windows and back as UTF-16 through the W calls, converted here, so that
// nothing of the program depends on the process's code page (1252 on an English or German
// Windows 10, 65001 with the "Use Unicode UTF-8" option).
constexpr UINT kCodePage = 932;

// Code page 932's lead bytes: the first byte of each double-byte character.
bool IsLeadByte(unsigned char byte);

// The UTF-16 of a text in code page 932. False, with `out` empty, when its bytes are no text
// of the code page (a lead byte with no second byte, a byte no character begins with): the
// system's own conversion would put a mark in their place, and a path so converted could name
// another file.
bool Widen(const char* text, size_t length, std::wstring& out);
// The same for a path or a name handed to a file call: false when it cannot be converted,
// with ERROR_INVALID_NAME as the thread's last error, and the call is then not made.
bool WidenPath(const char* path, std::wstring& out);
// The UTF-16 of a text that is only shown (a label, a message, a menu item): a byte that is
// no character of code page 932 shows as U+FFFD, which has no form there, so that the text
// read back from the control is refused rather than taken for another.
std::wstring WidenShown(const char* text);

// The UTF-16 text in the code page, only as written: false when a character has no exact form
// there. The system's own conversion would otherwise put a look-alike in its place (under
// code page 932 "é" becomes "e" and "¥" becomes "\", under 1252 "ｐｈｏｔｏ" becomes
// "photo"), and a name built from it would reach another file. `out` is empty on false.
bool NarrowExact(const wchar_t* text, size_t length, std::string& out, UINT codePage = kCodePage);
// The UTF-16 text in code page 932 for a reader that only shows it or offers it back: each
// character with no exact form becomes "?", which no file name holds.
std::string NarrowShown(const wchar_t* text, size_t length);

} // namespace win32
