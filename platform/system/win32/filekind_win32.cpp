// Win32: what kind of file a path names (a path of code page 932, converted exactly).
#include "platform/system/win32/win32.h"

#include "platform/system.h"

#include <string>

namespace sys {

bool IsRegularFile(const char* path) {
    if (path == nullptr || *path == '\0')
        return false;
    std::wstring wide;
    if (!win32::WidenPath(path, wide))
        return false;
    // The attributes follow a link to its target; a folder, a device (CON, NUL, COM1: their
    // names reach the device in any folder) or a missing file is no file to rename.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    HANDLE file =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(file);
    ::CloseHandle(file);
    return type == FILE_TYPE_DISK;
}

} // namespace sys
