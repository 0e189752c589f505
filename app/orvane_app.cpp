#include "app/orvane_app.h"

#include "dialog/orvane_dialog.h"

namespace {
// Registration with the system's restart manager: restart support only.
constexpr uint32_t kRestartSupport = 1;
constexpr uint32_t kWin95Classes = 0xFF;
constexpr uint32_t kInitRecordSize = 8;
} // namespace

COrvaneApp theApp;

COrvaneApp::COrvaneApp() { m_dwRestartManagerSupportFlags = kRestartSupport; }

COrvaneApp::~COrvaneApp() = default;

// clang-format off
BEGIN_MESSAGE_MAP(COrvaneApp, CWinApp)
END_MESSAGE_MAP()
// clang-format on

BOOL COrvaneApp::InitInstance() {
    sys::InitCommonControlsEx(kInitRecordSize, kWin95Classes);
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    COrvane dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();

    // Only reached when the dialog could not run: the application ends without a loop.
    m_pMainWnd = nullptr;
    return FALSE;
}
