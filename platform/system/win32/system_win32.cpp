// Win32 system services: the separator and name limits, code page 932's lead-byte rule,
// machine and user names, the current directory, the executable's path and folder creation,
// and the conversions between the program's code page 932 and the UTF-16 of the W calls that
// every Windows file of the platform goes through (win32.h). Each service is the system's own
// W call; the wrappers convert its texts and bridge our fixed-width sizes to DWORD.
#include "platform/system/win32/win32.h"

#include "platform/path_limits.h"
#include "platform/system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace sys {

const char kPathSeparator[] = "\\";
const int kMaxNameBytes = 255;
const int kMaxPathBytes = MAX_PATH - 1;

bool IsLeadByte(unsigned char byte) { return win32::IsLeadByte(byte); }

bool KeepsNameAsWritten(const char* name) {
    if (name == nullptr || *name == '\0')
        return false;
    // A dot or a space is never the second byte of a double-byte character (those are 0x40
    // and above), so the last byte alone tells.
    const char last = name[std::strlen(name) - 1];
    return last != '.' && last != ' ';
}

namespace {

// The name the system gives in UTF-16, asked again with the room it says it needs.
bool AskName(BOOL (*get)(wchar_t*, DWORD*), std::wstring& name) {
    DWORD room = 257;
    for (int attempt = 0; attempt < 2; ++attempt) {
        name.assign(room, L'\0');
        DWORD size = room;
        if (get(&name[0], &size)) {
            name.resize(std::wcslen(name.c_str()));
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_BUFFER_OVERFLOW && error != ERROR_INSUFFICIENT_BUFFER) || size <= room)
            return false;
        room = size;
    }
    return false;
}

BOOL ComputerName(wchar_t* name, DWORD* size) { return ::GetComputerNameW(name, size); }
BOOL UserName(wchar_t* name, DWORD* size) { return ::GetUserNameW(name, size); }

// Copies the name as GetComputerNameA and GetUserNameA do: on success *size becomes the length
// (computer) or the length with its terminator (user); a buffer too small fails, writes
// nothing and tells in *size what is needed.
BOOL CopyName(BOOL (*get)(wchar_t*, DWORD*), char* buffer, uint32_t* size, bool countTerminator) {
    if (size == nullptr)
        return FALSE;
    std::wstring wide;
    if (!AskName(get, wide))
        return FALSE;
    std::string name;
    // Deliberate: a name with a character that code page 932 has no exact form for (a user
    // named José) shows empty, as a name that cannot be read does: a look-alike would be
    // another name, and the program's texts are 932.
    if (!win32::NarrowExact(wide.data(), wide.size(), name)) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return FALSE;
    }
    if (buffer == nullptr || name.size() + 1 > *size) {
        *size = static_cast<uint32_t>(name.size() + 1);
        ::SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<uint32_t>(countTerminator ? name.size() + 1 : name.size());
    return TRUE;
}

} // namespace

BOOL GetComputerNameA(char* buffer, uint32_t* size) {
    return CopyName(ComputerName, buffer, size, false);
}

BOOL GetUserNameA(char* buffer, uint32_t* size) { return CopyName(UserName, buffer, size, true); }

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    std::wstring wide(MAX_PATH, L'\0');
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), &wide[0]);
    if (length >= wide.size()) {
        wide.assign(length, L'\0');
        length = ::GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), &wide[0]);
        if (length >= wide.size())
            return 0;
    }
    if (length == 0)
        return 0;
    // A folder whose name has no exact form in code page 932 cannot be named by the program:
    // it fails, as one too long for the buffer does, rather than give another folder's name.
    std::string folder;
    if (!win32::NarrowExact(wide.data(), length, folder)) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (buffer == nullptr || folder.size() + 1 > size)
        return static_cast<uint32_t>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<uint32_t>(folder.size());
}

BOOL SetCurrentDirectoryA(const char* folder) {
    std::wstring wide;
    return win32::WidenPath(folder, wide) && ::SetCurrentDirectoryW(wide.c_str()) ? TRUE : FALSE;
}

uint32_t GetModuleFileNameA(void* module, char* buffer, uint32_t size) {
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    // The whole path first, however long, so that it is converted whole.
    std::wstring wide(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = ::GetModuleFileNameW(static_cast<HMODULE>(module), &wide[0],
                                      static_cast<DWORD>(wide.size()));
        if (length == 0)
            return 0;
        if (length < wide.size() || wide.size() >= 32768)
            break;
        wide.assign(wide.size() * 2, L'\0');
    }
    std::string path;
    // A program whose path has no exact form in code page 932 has no path the program can use:
    // a look-alike would name another folder (and another preset).
    if (!win32::NarrowExact(wide.data(), std::min<size_t>(length, wide.size()), path)) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (buffer == nullptr || size == 0)
        return 0;
    // A path cut to the buffer comes back as `size` with a terminator in its last byte, as
    // newer Windows gives it, so that a caller can tell a whole path from a cut one.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

std::vector<CString> GetPresetFolders() { return {}; }

int _mkdir(const char* folder) {
    std::wstring wide;
    return win32::WidenPath(folder, wide) && ::CreateDirectoryW(wide.c_str(), nullptr) ? 0 : -1;
}

void BeginProcess() {}

} // namespace sys

namespace win32 {

bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

namespace {

bool WidenIn(UINT codePage, const char* text, size_t length, std::wstring& out) {
    out.clear();
    if (length == 0)
        return true;
    if (text == nullptr || length > static_cast<size_t>(INT32_MAX))
        return false;
    const int count = static_cast<int>(length);
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, count, nullptr, 0);
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, count, &out[0], size) != size) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace

bool Widen(const char* text, size_t length, std::wstring& out) {
    return WidenIn(kCodePage, text, length, out);
}

bool WidenPath(const char* path, std::wstring& out) {
    out.clear();
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!Widen(path, std::strlen(path), out)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

std::wstring WidenShown(const char* text) {
    std::wstring wide;
    if (text == nullptr)
        return wide;
    const size_t length = std::strlen(text);
    if (Widen(text, length, wide))
        return wide;
    // Character by character: each that converts shows as it is, each byte that begins none
    // as the replacement character.
    std::wstring one;
    for (size_t i = 0; i < length;) {
        const size_t bytes =
            IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
        if (Widen(text + i, bytes, one)) {
            wide += one;
            i += bytes;
        } else {
            wide += L'\xFFFD';
            ++i;
        }
    }
    return wide;
}

bool NarrowExact(const wchar_t* text, size_t length, std::string& out, UINT codePage) {
    out.clear();
    if (length == 0)
        return true;
    if (text == nullptr || length > static_cast<size_t>(INT32_MAX))
        return false;
    const int count = static_cast<int>(length);
    // A UTF-8 code page holds every character and refuses the default-character check; a lone
    // surrogate is then what has no form.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size =
        WideCharToMultiByte(codePage, flags, text, count, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault)
        return false;
    out.resize(static_cast<size_t>(size));
    const int written =
        WideCharToMultiByte(codePage, flags, text, count, &out[0], size, nullptr, usedDefaultOut);
    // And back again, to the same UTF-16: what the system took for a character of the code
    // page without saying so (a best fit the flag did not stop) does not come back as itself.
    std::wstring back;
    bool same = written == size && !usedDefault;
    if (same && !utf8)
        same =
            WidenIn(codePage, out.data(), out.size(), back) && back == std::wstring(text, length);
    if (!same) {
        out.clear();
        return false;
    }
    return true;
}

std::string NarrowShown(const wchar_t* text, size_t length) {
    std::string narrow;
    if (NarrowExact(text, length, narrow))
        return narrow;
    // Character by character (a surrogate pair is one): each without an exact form becomes
    // "?".
    std::string one;
    for (size_t i = 0; i < length;) {
        const size_t units = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length &&
                                     text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF
                                 ? 2
                                 : 1;
        narrow += NarrowExact(text + i, units, one) ? one : std::string("?");
        i += units;
    }
    return narrow;
}

} // namespace win32
