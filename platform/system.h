// System services: the operating-system and runtime-library operations that the program
// calls outside the windowing toolkit. The system axis: each system backend in
// platform/system/<name>/ (win32, posix) implements them in system_<name>.cpp, and the file
// classes of platform/file.h beside them; the number, text and multibyte routines are portable
// and written once (platform/runtime.cpp).
//
// What a backend must provide: the separator and the name and path limits of its system; the
// code page's lead-byte rule; whether a name reaches its file as written (KeepsNameAsWritten);
// machine and user names, the current directory and the executable's path with the size and
// result conventions below; the preset folders; the process's start
// (BeginProcess); folder creation; and the native copy behind CopyFileA
// (platform/system/native.h: CopyFileA itself is shared, and checks its arguments once before
// the backend is asked). Two entries belong to the toolkit backend instead, because what they
// do depends on it: exit (the model reports the end to the test) and InitCommonControlsEx.
//
// Texts are zero-terminated 8-bit strings in the ANSI code page; sizes are in bytes,
// terminator included.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

namespace sys {

// The separator that joins a folder and a name: "\" on Windows, "/" on POSIX.
extern const char kPathSeparator[];
// The longest name and path (in bytes, terminator excluded) that the system accepts:
// 255 and 259 on Windows, NAME_MAX and PATH_MAX - 1 on POSIX.
extern const int kMaxNameBytes;
extern const int kMaxPathBytes;

// IsLeadByte, the code page's lead-byte rule, is declared in platform/cstring.h, whose
// searches follow it.

// True when the byte separates names in a path: "\\" or "/" on Windows, "/" on POSIX.
bool IsPathSeparator(unsigned char byte);
// True when the system can take the path whole: at most kMaxPathBytes bytes and no name in
// it longer than kMaxNameBytes. A longer path is refused by the callers rather than cut.
bool FitsPathLimits(const char* path);
// True when the system reaches a file by this name as it is written. Win32 drops a final dot
// or space from a name, so that "a.jpg." and "a.jpg " would reach a.jpg; POSIX takes every
// name as written.
bool KeepsNameAsWritten(const char* name);

// Runtime-library routines (portable).
int atoi(const char* text);
int _itoa_s(int value, char* buffer, size_t size, int radix);
int strcat_s(char* buffer, size_t size, const char* text);
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize,
                 char* name, size_t nameSize, char* ext, size_t extSize);
const unsigned char* _mbspbrk(const unsigned char* text, const unsigned char* set);
int _mbscmp(const unsigned char* a, const unsigned char* b);

// Ends the process with the status. On the model backend the end is reported to the test
// (model::ProcessExit is thrown) rather than taken.
void exit(int status);

// The system's part of the program's start, before the toolkit's (AfxWinMain). On POSIX the
// process enters the user's locale, so that the multibyte rules and the list order follow its
// character set (a Shift JIS locale gives the code page 932 rule); on Windows the ANSI code
// page is the process's from the start, and nothing needs doing. Tests that run the program's
// code in process choose their locale themselves.
void BeginProcess();

// Operating-system services.
BOOL InitCommonControlsEx(uint32_t recordSize, uint32_t classes);
BOOL GetComputerNameA(char* buffer, uint32_t* size);
BOOL GetUserNameA(char* buffer, uint32_t* size);
uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer);
BOOL SetCurrentDirectoryA(const char* folder);
uint32_t GetModuleFileNameA(void* module, char* buffer, uint32_t size);
// Copies the file; with failIfExists an existing destination is never overwritten, and a
// failed copy leaves no partial destination behind.
BOOL CopyFileA(const char* source, const char* destination, BOOL failIfExists);
int _mkdir(const char* folder);

// The folders where the program looks for the preset file when there is none beside the
// executable, in the order it looks, each ending with a separator. On POSIX, since an
// installed program's folder is not the user's to write: the user's own,
// $XDG_CONFIG_HOME/orvane/ (by default ~/.config/orvane/), then the system-wide ones, orvane/
// in each folder of $XDG_CONFIG_DIRS (by default /etc/xdg/orvane/). Only absolute folders
// count; empty and relative entries are passed over. None where the system has no such
// places (Windows: the program's folder it is).
std::vector<CString> GetPresetFolders();

} // namespace sys
