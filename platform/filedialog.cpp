// The file picker's shared part: the request built from the record, the selection buffer
// written from the user's choice, and the results read back from it. Only the picker's own
// window differs between backends (backend::RunFilePicker).
#include "platform/filedialog.h"

#include "platform/toolkit/backend.h"
#include "platform/path_limits.h"

#include <cstring>
#include <string>

namespace filedialog {

int WriteSelection(const CString& folder, const std::vector<CString>& names, char* buffer,
                   size_t size, uint16_t* firstNameOffset) {
    if (firstNameOffset != nullptr)
        *firstNameOffset = 0;
    if (buffer == nullptr || size == 0)
        return 0;
    std::memset(buffer, 0, size < 2 ? size : 2);
    if (names.empty() || folder.IsEmpty())
        return 0;

    auto offsetField = [](size_t offset) {
        return static_cast<uint16_t>(offset > 0xFFFF ? 0xFFFF : offset);
    };
    const size_t prefixLength = static_cast<size_t>(folder.GetLength());

    if (names.size() == 1) {
        // The full path, its zero and the closing zero.
        const CString& name = names.front();
        const size_t length = prefixLength + static_cast<size_t>(name.GetLength());
        if (name.IsEmpty() || length + 2 > size)
            return 0;
        std::memcpy(buffer, folder.GetString(), prefixLength);
        std::memcpy(buffer + prefixLength, name.GetString(), length - prefixLength);
        buffer[length] = '\0';
        buffer[length + 1] = '\0';
        if (firstNameOffset != nullptr)
            *firstNameOffset = offsetField(prefixLength);
        return 1;
    }

    // The folder ends without its separator, except at the root.
    const size_t folderLength =
        IsRootFolder(folder) || prefixLength < 2 ? prefixLength : prefixLength - 1;
    // The folder, its zero, at least one name of one byte with its zero, and the closing zero.
    if (folderLength + 4 > size)
        return 0;
    std::memcpy(buffer, folder.GetString(), folderLength);
    buffer[folderLength] = '\0';
    size_t at = folderLength + 1;
    int stored = 0;
    for (const CString& name : names) {
        const size_t nameLength = static_cast<size_t>(name.GetLength());
        if (nameLength == 0)
            continue;
        // One byte stays back for the closing zero.
        const size_t room = size - at - 1;
        if (nameLength + 1 <= room) {
            std::memcpy(buffer + at, name.GetString(), nameLength);
            buffer[at + nameLength] = '\0';
            at += nameLength + 1;
            ++stored;
        } else if (room < 2) {
            break; // not even a one-byte name fits any more
        }
    }
    buffer[at] = '\0';
    if (stored == 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (firstNameOffset != nullptr)
        *firstNameOffset = offsetField(folderLength + 1);
    return stored;
}

} // namespace filedialog

// ---- CFileDialog ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         uint32_t flags, const char* filter, CWnd* parent, uint32_t recordSize,
                         BOOL modernStyle)
    : CDialog(0, parent), m_bOpenFileDialog(openFileDialog), m_bModernStyle(modernStyle),
      m_strFilter(filter), m_strDefaultExtension(defaultExtension) {
    m_ofn.lStructSize = recordSize != 0 ? recordSize : static_cast<uint32_t>(sizeof(m_ofn));
    m_ofn.Flags = flags;
    m_ofn.lpstrFilter = filter != nullptr ? m_strFilter.GetString() : nullptr;
    m_ofn.lpstrDefExt = defaultExtension != nullptr ? m_strDefaultExtension.GetString() : nullptr;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = kOwnBufferSize;
    // A proposed name is taken only whole: a cut one would name another file.
    if (fileName != nullptr && std::strlen(fileName) < sizeof(m_szFileName))
        std::memcpy(m_szFileName, fileName, std::strlen(fileName) + 1);
}

CFileDialog::~CFileDialog() = default;

intptr_t CFileDialog::DoModal() {
    m_leftOut = LeftOutCounts();
    m_bSeveralFolders = false;
    m_ofn.nFileOffset = 0;
    char* buffer = m_ofn.lpstrFile;
    const size_t size = m_ofn.nMaxFile;
    // Without a buffer there is nowhere to put a choice: the picker is not shown.
    if (buffer == nullptr || size == 0)
        return IDCANCEL;

    PickerRequest request;
    void* owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (owner == nullptr) {
        CWinApp* app = AfxGetApp();
        if (app != nullptr && app->m_pMainWnd != nullptr)
            owner = app->m_pMainWnd->m_hWnd;
    }
    m_ofn.hwndOwner = owner;
    request.owner = owner;
    request.open = m_bOpenFileDialog != FALSE;
    request.flags = m_ofn.Flags;
    request.multiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    request.modernStyle = m_bModernStyle != FALSE;
    request.title = m_ofn.lpstrTitle;
    request.initialFolder = m_ofn.lpstrInitialDir;
    request.defaultExtension = m_ofn.lpstrDefExt;
    request.selectionBytes = size;
    request.filterText = m_ofn.lpstrFilter;
    request.fileTypes = filedialog::SplitFilter(m_ofn.lpstrFilter);
    const uint32_t index = m_ofn.nFilterIndex;
    request.fileTypeIndex =
        index >= 1 && index <= request.fileTypes.size() ? static_cast<int>(index) - 1 : 0;

    // The buffer's text is the proposed name; the rest of it is cleared, so that what the
    // choice leaves there is all there is.
    const size_t proposed = strnlen(buffer, size);
    if (proposed < size) {
        request.fileName = CString(buffer, static_cast<int>(proposed));
        std::memset(buffer + proposed, 0, size - proposed);
    } else {
        std::memset(buffer, 0, size);
    }

    PickerChoice choice;
    int result = IDCANCEL;
    {
        const dialog::ModalScope open;
        result = backend::RunFilePicker(request, choice);
    }
    if (result != IDOK)
        return IDCANCEL;
    m_leftOut.unrepresentable = choice.unrepresentable;
    m_leftOut.notReturned = choice.notReturned;
    m_leftOut.nameBoxCut = choice.cutByNameBox;

    // Each path is split once, at its own name. A path that does not end in that name, or
    // that the system could not take whole, would reach another file or none: left out.
    CString folder;
    std::vector<CString> names;
    names.reserve(choice.items.size());
    for (const PickedItem& item : choice.items) {
        CString itemFolder;
        if (!filedialog::SplitAtOwnName(item.path, item.name, &itemFolder)) {
            ++m_leftOut.cut;
            continue;
        }
        if (!sys::FitsPathLimits(item.path)) {
            ++m_leftOut.tooLong;
            continue;
        }
        if (names.empty())
            folder = itemFolder;
        else if (itemFolder != folder)
            m_bSeveralFolders = true;
        names.push_back(item.name);
    }
    // The buffer holds one folder for all names; with several, nothing is stored.
    if (m_bSeveralFolders)
        return IDCANCEL;

    uint16_t offset = 0;
    const int stored = filedialog::WriteSelection(folder, names, buffer, size, &offset);
    m_ofn.nFileOffset = offset;
    m_leftOut.overflow = static_cast<int>(names.size()) - stored;
    return stored > 0 ? IDOK : IDCANCEL;
}

bool CFileDialog::IsSingleFile() const {
    const char* buffer = m_ofn.lpstrFile;
    const size_t size = m_ofn.nMaxFile;
    if (buffer == nullptr || size == 0 || buffer[0] == '\0')
        return false;
    const size_t first = strnlen(buffer, size);
    return first + 1 >= size || buffer[first + 1] == '\0';
}

POSITION CFileDialog::GetStartPosition() const {
    const char* buffer = m_ofn.lpstrFile;
    const size_t size = m_ofn.nMaxFile;
    if (buffer == nullptr || size == 0 || buffer[0] == '\0')
        return nullptr;
    if (IsSingleFile())
        return reinterpret_cast<POSITION>(const_cast<char*>(buffer));
    return reinterpret_cast<POSITION>(const_cast<char*>(buffer + strnlen(buffer, size) + 1));
}

CString CFileDialog::GetPathName() const {
    const char* buffer = m_ofn.lpstrFile;
    const size_t size = m_ofn.nMaxFile;
    if (buffer == nullptr || size == 0)
        return CString();
    return CString(buffer, static_cast<int>(strnlen(buffer, size)));
}

CString CFileDialog::GetFileName() const {
    if (!IsSingleFile())
        return CString();
    // Where the picker's own name starts, as the choice was split when it was stored.
    return GetPathName().Mid(m_ofn.nFileOffset);
}

CString CFileDialog::GetFolderText() const {
    if (IsSingleFile()) {
        const CString path = GetPathName();
        return path.Left(m_ofn.nFileOffset);
    }
    return GetStartPosition() != nullptr ? GetPathName() : CString();
}

CString CFileDialog::GetNextFileName(POSITION& position) const {
    const char* buffer = m_ofn.lpstrFile;
    const size_t size = m_ofn.nMaxFile;
    if (position == nullptr || buffer == nullptr || size == 0) {
        position = nullptr;
        return CString();
    }
    if (IsSingleFile()) {
        position = nullptr;
        return GetFileName();
    }
    const char* end = buffer + size;
    const char* name = reinterpret_cast<const char*>(position);
    const size_t nameLength = strnlen(name, static_cast<size_t>(end - name));
    const char* next = name + nameLength + 1;
    position =
        next < end && *next != '\0' ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return CString(name, static_cast<int>(nameLength));
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
    if (position == nullptr)
        return CString();
    if (IsSingleFile()) {
        position = nullptr;
        return GetPathName();
    }
    const CString name = GetNextFileName(position);
    return filedialog::JoinFolderAndName(GetPathName(), name);
}
