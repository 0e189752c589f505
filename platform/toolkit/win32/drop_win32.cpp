// The Win32 toolkit backend's dropped files: a window takes them with DragAcceptFiles, and the
// dialog procedure (session_win32.cpp) hands each WM_DROPFILES here. The paths are read as the
// system holds them, in UTF-16, and converted without best fit, as typed texts are: a look-alike
// of a name the code page cannot hold would name another file, or none.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"
#include "platform/toolkit/drop.h"

#include <shellapi.h>

#include <string>
#include <utility>

namespace win32drop {

// Reads the drop, hands it to the dialog and releases it. A drop on a disabled window (a box
// or the picker is open over it) reaches no handler: it would start inside the handler that
// opened the box.
void Deliver(CDialog& dialog, HWND window, WPARAM wParam) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    if (!IsWindowEnabled(window)) {
        DragFinish(drop);
        return;
    }
    DroppedFiles files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    files.paths.reserve(count);
    std::wstring wide;
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        wide.assign(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, &wide[0], length + 1);
        wide.resize(copied);
        std::string narrow;
        if (copied == 0 || !win32::NarrowExact(wide.data(), wide.size(), narrow)) {
            ++files.unrepresentable;
            continue;
        }
        files.paths.push_back(CString(std::move(narrow)));
    }
    DragFinish(drop);
    dialog::DropFiles(dialog, files);
}

void Refuse(WPARAM wParam) { DragFinish(reinterpret_cast<HDROP>(wParam)); }

} // namespace win32drop

namespace backend {

void AcceptDroppedFiles(Handle window, bool accept) {
    if (window != nullptr)
        DragAcceptFiles(static_cast<HWND>(window), accept ? TRUE : FALSE);
}

} // namespace backend
