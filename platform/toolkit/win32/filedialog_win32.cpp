// The Win32 file picker: the system's Common Item Dialog (IFileOpenDialog), the modern
// shell picker, in open mode. What it supports: multi-selection, file-system items only,
// no insistence that the typed files or folders exist, the type list with the first (or
// the requested) type in force, the initial folder, the title, the proposed file name and
// the owner window. A save picker is not offered; asked for one, it reports that it could
// not be shown.
//
// The results are full file-system paths, each with the item's own name beside it, converted
// to the program's code page 932; a name with a character that the code page cannot hold is
// counted and left out, since the lossy form would name another file or none. Writing them
// into the selection buffer is shared code (platform/filedialog.cpp).
#include "platform/system/win32/win32.h"

#include <objbase.h>
#include <shobjidl.h>

#include "platform/toolkit/backend.h"
#include "platform/toolkit/picker.h"

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// Releases a COM interface when it goes out of scope.
template <class T> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_p != nullptr)
            m_p->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    void** out() { return reinterpret_cast<void**>(&m_p); }
    T** address() { return &m_p; }

private:
    T* m_p = nullptr;
};

// COM for the picker's thread, undone when the picker is done if it was done here.
class ComScope {
public:
    ComScope() {
        const HRESULT result =
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // RPC_E_CHANGED_MODE: the thread already has COM in another mode, which serves too.
        m_initialised = SUCCEEDED(result);
    }
    ~ComScope() {
        if (m_initialised)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_initialised = false;
};

// A folder or a name for the picker: false when its bytes are no text of code page 932, and
// then the picker is not told it.
bool WidenName(const CString& text, std::wstring& wide) {
    return win32::Widen(text.GetString(), static_cast<size_t>(text.GetLength()), wide);
}

// The text in code page 932; false when a character has no form there.
bool Narrow(const wchar_t* wide, CString& text) {
    std::string narrow;
    const bool exact = win32::NarrowExact(wide, std::wcslen(wide), narrow);
    text = CString(std::move(narrow));
    return exact;
}

// The characters the picker's file-name box (the edit 0x480) keeps: EM_GETLIMITTEXT gives
// 30000 for it in Wine 8's Common Item Dialog, measured on the box of the picker that Browse
// opens (tests/e2e/driver/tools.cpp, measure_name_box). A paste or typing stops there without
// a word (WM_SETTEXT is not held to it), and the picker then reports the file of the cut last
// name. The box itself is read when the user confirms; this number serves when it cannot be.
constexpr size_t kNameBoxLimit = 30000;
constexpr int kNameBoxId = 0x480;

// The edit 0x480 anywhere in the picker; a picker that builds its box otherwise has none.
BOOL CALLBACK FindNameBox(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    if (GetDlgCtrlID(window) != kNameBoxId || GetClassNameW(window, className, 16) == 0 ||
        lstrcmpiW(className, L"Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Reads the file-name box as the user confirms: its limit and how much it holds. The text may
// be the names, paths or anything else the user typed or pasted, so it is the box's own
// length, not one worked out from the names, that tells whether it was full.
// COM interfaces have no virtual destructor: an object is released, never deleted through one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NameBoxWatch final : public IFileDialogEvents {
public:
    bool found = false;
    size_t limit = 0;
    size_t characters = 0;

    IFACEMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IFileDialogEvents)) {
            *out = static_cast<IFileDialogEvents*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The watch lives on the picker's caller's stack, past the picker.
    IFACEMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    IFACEMETHODIMP_(ULONG) Release() override { return --m_references; }

    IFACEMETHODIMP OnFileOk(IFileDialog* dialog) override {
        ComRef<IOleWindow> window;
        HWND picker = nullptr;
        if (dialog == nullptr || FAILED(dialog->QueryInterface(IID_IOleWindow, window.out())) ||
            window.get() == nullptr || FAILED(window->GetWindow(&picker)) || picker == nullptr)
            return S_OK;
        HWND box = nullptr;
        EnumChildWindows(picker, FindNameBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr)
            return S_OK;
        found = true;
        limit = static_cast<size_t>(SendMessageW(box, EM_GETLIMITTEXT, 0, 0));
        const LRESULT length = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
        characters = length > 0 ? static_cast<size_t>(length) : 0;
        return S_OK;
    }
    IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    IFACEMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*,
                                    FDE_SHAREVIOLATION_RESPONSE*) override {
        return E_NOTIMPL;
    }
    IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
        return E_NOTIMPL;
    }

private:
    ULONG m_references = 1;
};
#pragma GCC diagnostic pop

// One of the item's names as the shell gives it, in code page 932. False when the shell
// gives none; *representable is false when it has no form in the code page.
bool ItemName(IShellItem& item, SIGDN kind, CString& text, bool* representable,
              size_t* characters = nullptr) {
    PWSTR wide = nullptr;
    if (FAILED(item.GetDisplayName(kind, &wide)) || wide == nullptr)
        return false;
    if (characters != nullptr)
        *characters = std::wcslen(wide);
    *representable = Narrow(wide, text);
    CoTaskMemFree(wide);
    return true;
}

// The picker's results in its order: each item's full path and, beside it, its own name in
// its folder, by which the shared code tells a path cut short from a whole one.
//
// Wine's picker cuts a typed path longer than 259 characters to 259 without saying so, and
// the item it then reports is the file of the cut path, own name included: a path of 259
// characters may be another file than the one the user typed. Such an item is reported
// without its own name, which leaves it out as a cut path.
//
// A choice that filled the file-name box may end in a name the box cut: the last item is then
// left out whatever it is, and so it never decides anything. Full is what the box held when
// the user confirmed, or the names written as the box holds them, whichever is longer.
void ReadResults(IFileOpenDialog& dialog, const NameBoxWatch& box, PickerChoice& choice) {
    ComRef<IShellItemArray> items;
    if (FAILED(dialog.GetResults(items.address())) || items.get() == nullptr)
        return;
    DWORD count = 0;
    if (FAILED(items->GetCount(&count)))
        return;
    choice.items.reserve(count);
    // Each item's length in the box's characters, and whether the last item is in the list.
    std::vector<size_t> boxCharacters;
    boxCharacters.reserve(count);
    bool lastListed = false;
    for (DWORD i = 0; i < count; ++i) {
        lastListed = false;
        ComRef<IShellItem> item;
        if (FAILED(items->GetItemAt(i, item.address())) || item.get() == nullptr)
            continue;
        PickedItem picked;
        bool pathRepresentable = true;
        size_t pathCharacters = 0;
        if (!ItemName(*item.get(), SIGDN_FILESYSPATH, picked.path, &pathRepresentable,
                      &pathCharacters))
            continue;
        bool nameRepresentable = true;
        // The path's length stands for a name that the shell does not give: never less.
        size_t nameCharacters = pathCharacters;
        // Without its own name the path cannot be checked: the empty name leaves it out.
        if (pathCharacters >= MAX_PATH - 1 ||
            !ItemName(*item.get(), SIGDN_PARENTRELATIVEPARSING, picked.name, &nameRepresentable,
                      &nameCharacters))
            picked.name.Empty();
        boxCharacters.push_back(nameCharacters);
        if (!pathRepresentable || !nameRepresentable) {
            ++choice.unrepresentable;
        } else {
            choice.items.push_back(picked);
            lastListed = true;
        }
    }
    size_t characters = filedialog::NameBoxCharacters(boxCharacters);
    if (box.found && box.characters > characters)
        characters = box.characters;
    const size_t limit = box.found && box.limit > 0 ? box.limit : kNameBoxLimit;
    if (lastListed && filedialog::FillsNameBox(characters, limit)) {
        choice.items.pop_back();
        choice.cutByNameBox = 1;
    }
}

} // namespace

namespace backend {

int RunFilePicker(const PickerRequest& request, PickerChoice& choice) {
    if (!request.open)
        return -1;
    ComScope com;
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, dialog.out())) ||
        dialog.get() == nullptr)
        return -1;

    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM;
    if (request.multiSelect)
        options |= FOS_ALLOWMULTISELECT;
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    dialog->SetOptions(options);

    // The type texts stay alive until the picker has closed.
    std::vector<std::wstring> typeTexts;
    std::vector<COMDLG_FILTERSPEC> types;
    typeTexts.reserve(request.fileTypes.size() * 2);
    types.reserve(request.fileTypes.size());
    for (const PickerFileType& type : request.fileTypes) {
        typeTexts.push_back(win32::WidenShown(type.description));
        typeTexts.push_back(win32::WidenShown(type.pattern));
    }
    for (size_t i = 0; i < request.fileTypes.size(); ++i)
        types.push_back(COMDLG_FILTERSPEC{typeTexts[2 * i].c_str(), typeTexts[2 * i + 1].c_str()});
    if (!types.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
        dialog->SetFileTypeIndex(static_cast<UINT>(request.fileTypeIndex) + 1);
    }

    if (!request.title.IsEmpty())
        dialog->SetTitle(win32::WidenShown(request.title).c_str());
    std::wstring wide;
    if (!request.initialFolder.IsEmpty() && WidenName(request.initialFolder, wide)) {
        // A folder the system cannot open leaves the choice of folder to the system.
        ComRef<IShellItem> folder;
        if (SUCCEEDED(
                SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem, folder.out())) &&
            folder.get() != nullptr)
            dialog->SetFolder(folder.get());
    }
    if (!request.fileName.IsEmpty() && WidenName(request.fileName, wide))
        dialog->SetFileName(wide.c_str());
    if (!request.defaultExtension.IsEmpty()) {
        CString extension = request.defaultExtension;
        if (extension.GetAt(0) == '.')
            extension = extension.Mid(1);
        if (WidenName(extension, wide))
            dialog->SetDefaultExtension(wide.c_str());
    }

    NameBoxWatch box;
    DWORD cookie = 0;
    const bool watching = SUCCEEDED(dialog->Advise(&box, &cookie));
    const HRESULT shown = dialog->Show(static_cast<HWND>(request.owner));
    if (watching)
        dialog->Unadvise(cookie);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return IDCANCEL;
    if (FAILED(shown))
        return -1;
    ReadResults(*dialog.get(), box, choice);
    return IDOK;
}

} // namespace backend
