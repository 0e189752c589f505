// Win32 system services: the separator and name limits, the ANSI code page's lead-byte rule,
// machine and user names, the current directory, the executable's path and folder creation.
// Each is the system's own call; the wrappers only bridge our fixed-width sizes to DWORD.
#include "platform/system/win32/win32.h"

#include "platform/system.h"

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
