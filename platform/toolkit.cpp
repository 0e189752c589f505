// Toolkit code shared by every backend: run-time classes, message-map dispatch, window
// texts and messages through the backend, data exchange and the application's start.
#include "platform/toolkit.h"

#include "platform/toolkit/backend.h"

#include <cstring>
#include <deque>

// ---- run-time classes -------------------------------------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

// The second name in each line becomes the base link that IsDerivedFrom follows, so a
// CPropertyPage leads through CDialog, CWnd and CCmdTarget to CObject.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at this class itself, so a class counts as derived from itself. A null base
    // matches nothing and gives false.
    for (const CRuntimeClass* cls = this; cls != nullptr; cls = cls->m_pBaseClass) {
        if (cls == base)
            return true;
    }
    return false;
}

// ---- message maps -----------------------------------------------------------------------

const MessageMap* CCmdTarget::GetThisMessageMap() {
    // An entry with message 0 ends a table, so the root map holds no commands; its null base ends
    // the walk in OnCmdMsg.
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    // The most derived map comes first, then each base in turn. The first match runs and ends the
    // search, so a derived class's entry hides a base's entry for the same id and code.
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
            if (entry->message == WM_COMMAND && entry->code == code && entry->id == id) {
                (this->*entry->handler)();
                return TRUE;
            }
        }
    }
    return FALSE;
}

bool CCmdTarget::HasCommandHandler(UINT id, UINT code) const {
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
            if (entry->message == WM_COMMAND && entry->code == code && entry->id == id)
                return true;
        }
    }
    return false;
}

const MessageMap* CWnd::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    // The base is kept as a function and called during the walk, so this map does not depend on
    // the base's table having been set up already.
    static const MessageMap map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// ---- windows ------------------------------------------------------------------------------

intptr_t CWnd::SendMessage(UINT message, uintptr_t wParam, intptr_t lParam) const {
    return backend::Send(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const char* text) { backend::SetText(m_hWnd, text ? text : ""); }

void CWnd::GetWindowText(CString& text) const { text = backend::GetText(m_hWnd); }

void CWnd::DragAcceptFiles(BOOL accept) { backend::AcceptDroppedFiles(m_hWnd, accept != FALSE); }

void CWnd::Invalidate(BOOL erase) { backend::Invalidate(m_hWnd, erase != FALSE); }

void CWnd::UpdateWindow() { backend::Update(m_hWnd); }

void* CWnd::GetDlgItemHandle(int id) const { return backend::Child(m_hWnd, id); }

void CWnd::SetDlgItemText(int id, const char* text) {
    backend::SetText(GetDlgItemHandle(id), text ? text : "");
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    text.Empty();
    text = backend::GetText(GetDlgItemHandle(id));
    return text.GetLength();
}

// The old text is dropped before the backend is asked, so a false result does not leave the caller
// with its previous value.
BOOL CWnd::GetDlgItemTextExact(int id, CString& text) const {
    text.Empty();
    return backend::GetTextExact(GetDlgItemHandle(id), text) ? TRUE : FALSE;
}

intptr_t CWnd::SendDlgItemMessage(int id, UINT message, uintptr_t wParam, intptr_t lParam) const {
    return backend::Send(GetDlgItemHandle(id), message, wParam, lParam);
}

// TRUE takes values from the controls into the members, FALSE puts the members into the controls.
// The answer is TRUE whatever DoDataExchange did.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CListBox::GetText(int index, CString& text) const {
    text.Empty();
    // A bad index gives a negative length, and the text then stays empty.
    const intptr_t length = SendMessage(LB_GETTEXTLEN, static_cast<uintptr_t>(index));
    if (length < 0)
        return;
    // LB_GETTEXT writes a terminator too, so a 5-byte item asks for 6 bytes.
    char* buffer = text.GetBuffer(static_cast<int>(length) + 1);
    const intptr_t copied =
        SendMessage(LB_GETTEXT, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(buffer));
    text.ReleaseBuffer(copied < 0 ? 0 : static_cast<int>(copied));
}

// ---- dialogs ------------------------------------------------------------------------------

intptr_t CDialog::DoModal() {
    // Both fields are reset on each run, so a dialog shown again does not start with the last
    // run's result; -1 stands until EndDialog sets another.
    m_bEnded = false;
    m_nModalResult = -1;
    CWinApp* app = AfxGetApp();
    backend::Handle owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // With no parent window the main window becomes the owner, unless this dialog is the main
    // window, which cannot own itself.
    if (owner == nullptr && app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this)
        owner = app->m_pMainWnd->m_hWnd;
    return backend::RunModal(*this, owner);
}

BOOL CDialog::OnInitDialog() {
    // This first exchange binds the controls named by DDX_Control and shows the members' values in
    // them.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    // The result is stored before the backend is told, so it is already in place if the backend
    // reads it while ending the dialog.
    m_bEnded = true;
    m_nModalResult = result;
    backend::EndModal(*this, result);
}

void CDialog::AddMenuCommand(UINT id, const char* text, bool systemMenu, int contextControl) {
    backend::AddMenuCommand(m_hWnd, id, text ? text : "", systemMenu,
                            contextControl != 0 ? GetDlgItemHandle(contextControl) : nullptr);
}

void CDialog::EnableMenuCommand(UINT id, BOOL enable) {
    backend::EnableMenuCommand(m_hWnd, id, enable != FALSE);
}

BOOL CDialog::HandleInitDialog() { return OnInitDialog(); }

bool CDialog::HandlesCommand(UINT id, UINT code) const {
    return HasCommandHandler(id, code) || (code == BN_CLICKED && (id == IDOK || id == IDCANCEL));
}

void CDialog::HandleCommand(UINT id, UINT code) {
    // The message maps go first, so a mapped click on IDOK or IDCANCEL replaces the default OnOK
    // or OnCancel.
    if (OnCmdMsg(id, code))
        return;
    if (code == BN_CLICKED && id == IDOK)
        OnOK();
    else if (code == BN_CLICKED && id == IDCANCEL)
        OnCancel();
}

void CDialog::OnDropFiles(const DroppedFiles&) {}

void CDialog::HandleDropFiles(const DroppedFiles& drop) { OnDropFiles(drop); }

// ---- data exchange ------------------------------------------------------------------------

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binding happens once, in either direction of exchange; later UpdateData calls leave a
    // control that has its window alone.
    if (control.m_hWnd == nullptr)
        control.m_hWnd = dx->m_pDlgWnd->GetDlgItemHandle(id);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(dx->m_pDlgWnd->SendDlgItemMessage(id, BM_GETCHECK));
        return;
    }
    // A check state is 0, 1 or 2 (undetermined). Anything else, such as 5, becomes 0 in the
    // caller's variable as well, since value is a reference.
    if (value < 0 || value > 2)
        value = 0;
    dx->m_pDlgWnd->SendDlgItemMessage(id, BM_SETCHECK, static_cast<uintptr_t>(value));
}

// ---- the application ----------------------------------------------------------------------

namespace {
// The constructor registers the application here, so the one built last is what AfxGetApp returns.
CWinApp* g_app = nullptr;

// The executable's file name without its extension; the split follows the code page's
// double-byte rule, so a name whose character ends in a "\\" byte stays whole.
CString AppNameFromModule() {
    char path[4096] = {};
    sys::GetModuleFileNameA(nullptr, path, sizeof(path));
    char name[4096] = {};
    if (sys::_splitpath_s(path, nullptr, 0, nullptr, 0, name, sizeof(name), nullptr, 0) != 0)
        return CString();
    return CString(name);
}
} // namespace

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "") { g_app = this; }

CWinApp::~CWinApp() {
    // An application that a later one has displaced must not clear the later one's registration.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    // The flags are read at this moment, so a derived class has to set them before it calls this.
    backend::RegisterRestart(m_dwRestartManagerSupportFlags);
    return TRUE;
}

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain() {
    backend::BeginProgram();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 0;
    // A name given to the constructor is kept. The name is settled before InitInstance because
    // AfxMessageBox uses it as its caption.
    if (app->m_strAppName.IsEmpty())
        app->m_strAppName = AppNameFromModule();
    // The program ends inside its dialog; an InitInstance that returns means the dialog could
    // not run, and the application ends without a loop of its own.
    app->InitInstance();
    return 0;
}

BOOL AfxEnableControlContainer() { return TRUE; }

// ---- no handler inside another ------------------------------------------------------------

namespace {

// Handlers running now (a command's, a drop's), and boxes or pickers open inside them.
int g_handlersRunning = 0;
int g_modalsOpen = 0;

// A command that came while a handler ran, for after it.
struct KeptCommand {
    CDialog* dialog;
    UINT id;
    UINT code;
};

std::deque<KeptCommand>& KeptCommands() {
    static std::deque<KeptCommand> kept;
    return kept;
}

class HandlerRun {
public:
    HandlerRun() { ++g_handlersRunning; }
    ~HandlerRun() { --g_handlersRunning; }
    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;
};

// Runs one handler; then, once no handler runs, the commands that came meanwhile, in order,
// each a handler of its own. A dialog that has ended, or whose window is gone, takes none.
template <class Handler> void RunHandler(Handler&& handler) {
    try {
        {
            const HandlerRun run;
            handler();
        }
        while (g_handlersRunning == 0 && !KeptCommands().empty()) {
            const KeptCommand next = KeptCommands().front();
            KeptCommands().pop_front();
            if (dialog::WindowOf(*next.dialog) == nullptr || next.dialog->GetModalResult() != -1)
                continue;
            const HandlerRun run;
            next.dialog->HandleCommand(next.id, next.code);
        }
    } catch (...) {
        // The process ended inside a handler (the model's end is reported by throwing):
        // nothing that waited for it runs.
        if (g_handlersRunning == 0)
            KeptCommands().clear();
        throw;
    }
}

} // namespace

CDialog::~CDialog() {
    std::deque<KeptCommand>& kept = KeptCommands();
    for (auto it = kept.begin(); it != kept.end();)
        it = it->dialog == this ? kept.erase(it) : it + 1;
}

int AfxMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    backend::Handle owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    const char* caption = app ? app->m_strAppName.GetString() : "";
    const dialog::ModalScope open;
    return backend::MessageBox(owner, text ? text : "", caption, type);
}

// ---- what a backend asks of the dialog it runs (platform/toolkit/backend.h) -----------------

namespace dialog {

backend::Handle WindowOf(const CWnd& window) { return window.m_hWnd; }

backend::Handle WindowOf(const CDialog& dialog) { return dialog.m_hWnd; }

// The handle has to be set before InitDialog runs, because the first data exchange looks up the
// child controls through it.
void SetWindowOf(CDialog& dialog, backend::Handle handle) { dialog.m_hWnd = handle; }

UINT TemplateOf(const CDialog& dialog) { return dialog.GetTemplateId(); }

BOOL InitDialog(CDialog& dialog) { return dialog.HandleInitDialog(); }

void Command(CDialog& dialog, UINT id, UINT code) {
    if (!dialog.HandlesCommand(id, code)) {
        // Nothing would run; the toolkit's own handling (none today) goes on as it comes.
        dialog.HandleCommand(id, code);
        return;
    }
    if (g_handlersRunning > 0) {
        // Deliberate: a click or a menu command that comes while a run, an undo, a Browse or a
        // drop is going waits for it (another program's click sent meanwhile, a command the
        // system delivers while the run looks at its queue) and runs after it, as the user's
        // own click waits in the queue; while the handler's box or the picker stands it is
        // dropped, as a click on the window disabled under them is lost. Never inside.
        if (g_modalsOpen == 0)
            KeptCommands().push_back(KeptCommand{&dialog, id, code});
        return;
    }
    RunHandler([&dialog, id, code] { dialog.HandleCommand(id, code); });
}

bool HandlerRunning() { return g_handlersRunning > 0; }

bool TakesClicks() { return g_handlersRunning == 0 || g_modalsOpen == 0; }

ModalScope::ModalScope() : m_inHandler(g_handlersRunning > 0) {
    if (m_inHandler)
        ++g_modalsOpen;
}

ModalScope::~ModalScope() {
    if (m_inHandler)
        --g_modalsOpen;
}

intptr_t ModalResult(const CDialog& dialog) { return dialog.GetModalResult(); }

void DropFiles(CDialog& dialog, const DroppedFiles& drop) {
    RunHandler([&dialog, &drop] { dialog.HandleDropFiles(drop); });
}

} // namespace dialog
