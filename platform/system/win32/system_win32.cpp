// Win32 system services: the separator and name limits, the ANSI code page's lead-byte rule,
// machine and user names, the current directory, the executable's path and folder creation.
// Each is the system's own call; the wrappers only bridge our fixed-width sizes to DWORD.
#include "platform/system/win32/win32.h"

#include "platform/path_limits.h"
#include "platform/system.h"

#include <cstdint>
#include <cstring>
#include <direct.h>

namespace sys {

const char kPathSeparator[] = "\\";
const int kMaxNameBytes = 255;
const int kMaxPathBytes = MAX_PATH - 1;

bool IsLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

bool KeepsNameAsWritten(const char* name) {
    if (name == nullptr || *name == '\0')
        return false;
    // A dot or a space is never the second byte of a double-byte character (those are 0x40
    // and above), so the last byte alone tells.
    const char last = name[std::strlen(name) - 1];
    return last != '.' && last != ' ';
}

BOOL GetComputerNameA(char* buffer, uint32_t* size) {
    if (size == nullptr)
        return FALSE;
    DWORD room = *size;
    const BOOL ok = ::GetComputerNameA(buffer, &room);
    *size = room;
    return ok;
}

BOOL GetUserNameA(char* buffer, uint32_t* size) {
    if (size == nullptr)
        return FALSE;
    DWORD room = *size;
    const BOOL ok = ::GetUserNameA(buffer, &room);
    *size = room;
    return ok;
}

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    return ::GetCurrentDirectoryA(size, buffer);
}

BOOL SetCurrentDirectoryA(const char* folder) {
    return folder != nullptr && ::SetCurrentDirectoryA(folder) ? TRUE : FALSE;
}

uint32_t GetModuleFileNameA(void* module, char* buffer, uint32_t size) {
    const DWORD length = ::GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
    // A path cut to the buffer comes back as `size`; older systems (and Wine) leave it
    // without a terminator, so one is put in its last byte as newer Windows does.
    if (buffer != nullptr && size > 0 && length >= size)
        buffer[size - 1] = '\0';
    return length;
}

std::vector<CString> GetPresetFolders() { return {}; }

int _mkdir(const char* folder) { return folder != nullptr ? ::_mkdir(folder) : -1; }

void BeginProcess() {}

} // namespace sys

namespace win32 {

bool NarrowExact(const wchar_t* text, size_t length, std::string& out, UINT codePage) {
    out.clear();
    if (length == 0)
        return true;
    if (length > static_cast<size_t>(INT32_MAX))
        return false;
    const int count = static_cast<int>(length);
    // A UTF-8 code page holds every character and refuses the default-character check; a lone
    // surrogate is then what has no form.
    const UINT page = codePage == CP_ACP ? GetACP() : codePage;
    const bool utf8 = page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size =
        WideCharToMultiByte(page, flags, text, count, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault)
        return false;
    out.resize(static_cast<size_t>(size));
    const int written =
        WideCharToMultiByte(page, flags, text, count, &out[0], size, nullptr, usedDefaultOut);
    if (written != size || usedDefault) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace win32
