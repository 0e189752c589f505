// POSIX system services: machine and user names, the current directory, the executable's
// path and the code page's lead-byte rule.
#include "platform/path_limits.h"
#include "platform/system.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace sys {

const char kPathSeparator[] = "/";
const int kMaxNameBytes = NAME_MAX;
const int kMaxPathBytes = PATH_MAX - 1;

namespace {

// Copies a name the way GetComputerNameA and GetUserNameA do: on success *size becomes the
// length (computer) or the length with its terminator (user); a buffer too small fails and
// *size tells what is needed.
BOOL CopyName(const char* name, char* buffer, uint32_t* size, bool countTerminator) {
    if (name == nullptr || size == nullptr)
        return FALSE;
    const size_t length = std::strlen(name);
    if (buffer == nullptr || length + 1 > *size) {
        *size = static_cast<uint32_t>(length + 1);
        return FALSE;
    }
    std::memcpy(buffer, name, length + 1);
    *size = static_cast<uint32_t>(countTerminator ? length + 1 : length);
    return TRUE;
}

} // namespace

bool IsLeadByte(unsigned char byte) {
    // No double-byte code page has a lead byte below 0x80, so the locale is asked only about
    // the others: paths and names are mostly ASCII, and the asking is not free.
    if (byte < 0x80)
        return false;
    // UTF-8 has no lead byte that can hide an ASCII byte; Shift JIS locales use the code page
    // 932 rule.
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr)
        return false;
    if (strcasecmp(codeset, "SHIFT_JIS") != 0 && strcasecmp(codeset, "SJIS") != 0 &&
        strcasecmp(codeset, "CP932") != 0 && strcasecmp(codeset, "WINDOWS-31J") != 0)
        return false;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool KeepsNameAsWritten(const char* name) { return name != nullptr && *name != '\0'; }

BOOL GetComputerNameA(char* buffer, uint32_t* size) {
    struct utsname names{};
    if (uname(&names) != 0)
        return FALSE;
    return CopyName(names.nodename, buffer, size, false);
}

BOOL GetUserNameA(char* buffer, uint32_t* size) {
    const struct passwd* entry = getpwuid(geteuid());
    return CopyName(entry ? entry->pw_name : nullptr, buffer, size, true);
}

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    char here[PATH_MAX];
    if (getcwd(here, sizeof(here)) == nullptr)
        return 0;
    const size_t length = std::strlen(here);
    if (buffer == nullptr || length + 1 > size)
        return static_cast<uint32_t>(length + 1);
    std::memcpy(buffer, here, length + 1);
    return static_cast<uint32_t>(length);
}

BOOL SetCurrentDirectoryA(const char* folder) {
    return folder != nullptr && chdir(folder) == 0 ? TRUE : FALSE;
}

uint32_t GetModuleFileNameA(void*, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    // Like Windows: a path that does not fit is cut to size - 1 bytes and size is returned,
    // so a caller can tell a whole path (result < size) from a cut one.
    const size_t whole = static_cast<size_t>(length);
    const size_t copied = whole < size ? whole : size - 1;
    std::memcpy(buffer, path, copied);
    buffer[copied] = '\0';
    return whole < size ? static_cast<uint32_t>(whole) : size;
}

namespace {

// The folder's orvane/ subfolder, with its separator.
CString OrvaneFolderIn(const char* folder) {
    CString result = folder;
    if (result.Right(1) != "/")
        result += "/";
    result += "orvane/";
    return result;
}

} // namespace

std::vector<CString> GetPresetFolders() {
    std::vector<CString> folders;
    // A relative XDG_CONFIG_HOME is to be ignored, as an unset one; without a home there is
    // no folder of the user's own.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        folders.push_back(OrvaneFolderIn(config));
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const struct passwd* entry = getpwuid(geteuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (home != nullptr && home[0] == '/') {
            CString base = home;
            if (base.Right(1) != "/")
                base += "/";
            base += ".config";
            folders.push_back(OrvaneFolderIn(base));
        }
    }
    // Unset or empty, the list is /etc/xdg; otherwise its absolute entries, in order.
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(at, end - at);
        if (!entry.empty() && entry[0] == '/')
            folders.push_back(OrvaneFolderIn(entry.c_str()));
        at = end + 1;
    }
    return folders;
}

int _mkdir(const char* folder) { return folder != nullptr && mkdir(folder, 0777) == 0 ? 0 : -1; }

void BeginProcess() { std::setlocale(LC_ALL, ""); }

} // namespace sys
