// The picker's path and name-box rules (platform/toolkit/picker.h), shared by CFileDialog and
// the backends' pickers.
#include "platform/toolkit/picker.h"

#include "platform/path_limits.h"

#include <cstring>
#include <string>

namespace filedialog {

namespace {

// Windows accepts "/" as well as "\" between folders; on POSIX a "\" is an ordinary byte
// of a name.
// No code page has a lead byte below 0x80, so plain ASCII, which most names are, needs no
// question to the system.
bool IsLeadByte(unsigned char byte) { return byte >= 0x80 && sys::IsLeadByte(byte); }

} // namespace

std::vector<PickerFileType> SplitFilter(const char* text) {
    std::vector<PickerFileType> types;
    if (text == nullptr)
        return types;
    std::vector<std::string> pieces;
    std::string piece;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        if (IsLeadByte(*p) && p[1] != '\0') {
            piece.append(reinterpret_cast<const char*>(p), 2);
            p += 2;
        } else if (*p == '|') {
            pieces.push_back(piece);
            piece.clear();
            ++p;
        } else {
            piece += static_cast<char>(*p++);
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        // A type without a pattern would match nothing the user could pick.
        if (pieces[i + 1].empty())
            continue;
        PickerFileType type;
        type.pattern = CString(pieces[i + 1]);
        type.description = CString(pieces[i].empty() ? pieces[i + 1] : pieces[i]);
        types.push_back(type);
    }
    return types;
}

bool IsRootFolder(const CString& folder) {
    if (sys::kPathSeparator[0] == '\\')
        return folder.GetLength() == 3 && folder.GetAt(1) == ':' && folder.GetAt(2) == '\\';
    return folder == "/";
}

int NameOffset(const CString& path) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(path.GetString());
    const int length = path.GetLength();
    int offset = 0;
    for (int i = 0; i < length; ++i) {
        if (IsLeadByte(text[i]) && i + 1 < length) {
            ++i;
            continue;
        }
        // Every chosen path passes here: the ASCII bytes that cannot separate are let by
        // without asking.
        if ((text[i] == '/' || text[i] == '\\') && sys::IsPathSeparator(text[i]))
            offset = i + 1;
    }
    return offset;
}

bool SplitAtOwnName(const CString& path, const CString& name, CString* folder) {
    const int offset = NameOffset(path);
    // The name is compared where it stands in the path, without a copy of it.
    if (name.IsEmpty() || offset == 0 || path.GetLength() - offset != name.GetLength() ||
        std::memcmp(path.GetString() + offset, name.GetString(),
                    static_cast<size_t>(name.GetLength())) != 0)
        return false;
    if (folder != nullptr)
        *folder = path.Left(offset);
    return true;
}

CString JoinFolderAndName(const CString& folder, const CString& name) {
    CString path = folder;
    if (!IsRootFolder(folder))
        path += sys::kPathSeparator;
    path += name;
    return path;
}

size_t NameBoxCharacters(const std::vector<size_t>& nameCharacters) {
    if (nameCharacters.size() == 1)
        return nameCharacters.front();
    size_t written = 0;
    for (size_t characters : nameCharacters)
        written += characters + 2;
    return nameCharacters.empty() ? 0 : written + nameCharacters.size() - 1;
}

size_t NameBoxRoom(size_t bufferBytes) { return 2 * bufferBytes; }

bool FillsNameBox(size_t characters, size_t limit) {
    return limit != 0 && characters != 0 && characters + 2 >= limit;
}

} // namespace filedialog
