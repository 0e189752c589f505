// The Win32 file picker: the system's Common Item Dialog (IFileOpenDialog), the modern
// shell picker, in open mode. What it supports: multi-selection, file-system items only,
// no insistence that the typed files or folders exist, the type list with the first (or
// the requested) type in force, the initial folder, the title, the proposed file name and
// the owner window. A save picker is not offered; asked for one, it reports that it could
// not be shown.
//
// The results are full file-system paths, converted to the ANSI code page; a name with a
// character that the code page cannot hold is counted and left out, since the lossy form
// would name another file or none. Writing them into the selection buffer is shared code
// (platform/filedialog.cpp).
#include "platform/system/win32/win32.h"

#include <objbase.h>
#include <shobjidl.h>

#include "platform/backend.h"
#include "platform/filedialog.h"

#include <cwchar>
#include <string>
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

std::wstring Widen(const CString& text) {
    if (text.IsEmpty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.GetString(), text.GetLength(), &wide[0], length);
    return wide;
}

// The text in the ANSI code page; false when a character has no form there.
bool Narrow(const wchar_t* wide, CString& text) {
    text.Empty();
    const int length = static_cast<int>(std::wcslen(wide));
    if (length == 0)
        return true;
    // A UTF-8 code page holds every character and refuses the default-character check.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault)
        return false;
    char* buffer = text.GetBuffer(size);
    const int written =
        WideCharToMultiByte(CP_ACP, flags, wide, length, buffer, size, nullptr, usedDefaultOut);
    text.ReleaseBuffer(written > 0 ? written : 0);
    return written == size && !usedDefault;
}

// The picker's results, as full paths in its order.
void ReadResults(IFileOpenDialog& dialog, PickerChoice& choice) {
    ComRef<IShellItemArray> items;
    if (FAILED(dialog.GetResults(items.address())) || items.get() == nullptr)
        return;
    DWORD count = 0;
    if (FAILED(items->GetCount(&count)))
        return;
    choice.paths.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        ComRef<IShellItem> item;
        if (FAILED(items->GetItemAt(i, item.address())) || item.get() == nullptr)
            continue;
        PWSTR path = nullptr;
        if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr)
            continue;
        CString narrow;
        if (Narrow(path, narrow))
            choice.paths.push_back(narrow);
        else
            ++choice.unrepresentable;
        CoTaskMemFree(path);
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
        typeTexts.push_back(Widen(type.description));
        typeTexts.push_back(Widen(type.pattern));
    }
    for (size_t i = 0; i < request.fileTypes.size(); ++i)
        types.push_back(COMDLG_FILTERSPEC{typeTexts[2 * i].c_str(), typeTexts[2 * i + 1].c_str()});
    if (!types.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
        dialog->SetFileTypeIndex(static_cast<UINT>(request.fileTypeIndex) + 1);
    }

    if (!request.title.IsEmpty())
        dialog->SetTitle(Widen(request.title).c_str());
    if (!request.initialFolder.IsEmpty()) {
        // A folder the system cannot open leaves the choice of folder to the system.
        ComRef<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(Widen(request.initialFolder).c_str(), nullptr,
                                                  IID_IShellItem, folder.out())) &&
            folder.get() != nullptr)
            dialog->SetFolder(folder.get());
    }
    if (!request.fileName.IsEmpty())
        dialog->SetFileName(Widen(request.fileName).c_str());
    if (!request.defaultExtension.IsEmpty()) {
        CString extension = request.defaultExtension;
        if (extension.GetAt(0) == '.')
            extension = extension.Mid(1);
        dialog->SetDefaultExtension(Widen(extension).c_str());
    }

    const HRESULT shown = dialog->Show(static_cast<HWND>(request.owner));
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return IDCANCEL;
    if (FAILED(shown))
        return -1;
    ReadResults(*dialog.get(), choice);
    return IDOK;
}

} // namespace backend
