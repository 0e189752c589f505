// The runtime library's number, text and multibyte routines that the program calls, with the
// C runtime's names and conventions. Portable and written once, platform/runtime.cpp; the
// multibyte ones follow the lead-byte rule of the current code page (sys::IsLeadByte,
// platform/cstring.h), and _splitpath_s the system's separators (platform/path_limits.h).
#pragma once

#include <cstddef>

namespace sys {

int atoi(const char* text);
int _itoa_s(int value, char* buffer, size_t size, int radix);
int strcat_s(char* buffer, size_t size, const char* text);
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize,
                 char* name, size_t nameSize, char* ext, size_t extSize);
const unsigned char* _mbspbrk(const unsigned char* text, const unsigned char* set);
int _mbscmp(const unsigned char* a, const unsigned char* b);

} // namespace sys
