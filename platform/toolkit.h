// The windowing toolkit the dialog code is written against: an application object, windows and
// dialogs with message maps, control wrappers, data exchange, message boxes and the file
// picker. Toolkit axis, shared: these classes are written once, over the window operations that
// each toolkit backend provides (platform/toolkit/backend.h): win32 on real HWNDs and messages,
// model on in-memory controls for headless tests, qt the model's controls shown in Qt widgets.
// This is the one header the dialog code
// includes; it brings the system services, the path rules, the runtime routines and the file
// classes with it.
#pragma once

#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/path_limits.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "platform/toolkit/drop.h"
#include "platform/toolkit/process.h"
#include "platform/types.h"

#include <cstdint>

class CObject;
class CCmdTarget;
class CWnd;
class CDialog;

// Run-time class record: name, size, schema, create function and base.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static const CRuntimeClass class##name;                                                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name)                                                                    \
    DECLARE_DYNAMIC(name)                                                                          \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(name, base, schema, create)                                        \
    const CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), schema,        \
                                             create, RUNTIME_CLASS(base)};                         \
    const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                                                            \
    CObject* name::CreateObject() { return new name; }                                             \
    IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, name::CreateObject)

// Message maps: a static table per class, chained to the base class's table.
typedef void (CCmdTarget::*AFX_PMSG)();

struct MessageMapEntry {
    UINT message; // 0 ends the table
    UINT code;
    UINT id;
    AFX_PMSG handler;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const MessageMap* GetThisMessageMap();                                                  \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const MessageMap* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const MessageMapEntry entries[] = {

#define ON_BN_CLICKED(id, memberFxn)                                                               \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<AFX_PMSG>(&ThisClass::memberFxn)},

// A menu's command: WM_COMMAND with the item's identifier and code 0.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<AFX_PMSG>(&ThisClass::memberFxn)},

#define END_MESSAGE_MAP()                                                                          \
    {0, 0, 0, nullptr},                                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};                     \
    return &map;                                                                                   \
    }

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // Looks the command up in this class's message map and its bases'; calls the handler
    // and returns TRUE when one is bound.
    BOOL OnCmdMsg(UINT id, UINT code);
    // Whether the message map has a handler for the command.
    bool HasCommandHandler(UINT id, UINT code) const;

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd() = default;
    ~CWnd() override = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    void* GetSafeHwnd() const { return m_hWnd; }

    intptr_t SendMessage(UINT message, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    // The control's text as the user wrote it. FALSE, with the empty text, when a character
    // of it has no exact form in the program's code page: a plain read would put a look-alike
    // there (a folder "café" read as "cafe"), and a run on that would touch other files.
    BOOL GetDlgItemTextExact(int id, CString& text) const;
    intptr_t SendDlgItemMessage(int id, UINT message, uintptr_t wParam = 0,
                                intptr_t lParam = 0) const;
    void* GetDlgItemHandle(int id) const;

    // Redraw off while a control takes many changes, so that it does not repaint after each
    // one; when it is turned back on, Invalidate has the control painted once.
    void SetRedraw(BOOL redraw = TRUE) {
        SendMessage(WM_SETREDRAW, static_cast<uintptr_t>(redraw));
    }
    void Invalidate(BOOL erase = TRUE);
    // Paints the invalidated part now, for a handler that runs long without the message loop.
    void UpdateWindow();

    // Files dropped from the desktop's file manager reach the window (CDialog::OnDropFiles)
    // while it takes them; a window that never asked refuses every drop.
    void DragAcceptFiles(BOOL accept = TRUE);

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    void* m_hWnd = nullptr;

protected:
    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;
};

class CEdit : public CWnd {};

class CButton : public CWnd {
public:
    void SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<uintptr_t>(state)); }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
};

class CListBox : public CWnd {
public:
    int AddString(const char* text) {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text)));
    }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Removes the entry at the index: the entries left, or LB_ERR for an index out of range.
    int DeleteString(int index) {
        return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<uintptr_t>(index)));
    }
    // The first entry after `start` (-1: from the first), going round, whose whole text equals
    // `text` with letter case ignored; LB_ERR when none does.
    int FindStringExact(int start, const char* text) const {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<uintptr_t>(start),
                                            reinterpret_cast<intptr_t>(text)));
    }
    int InitStorage(int items, UINT bytes) {
        return static_cast<int>(SendMessage(LB_INITSTORAGE, static_cast<uintptr_t>(items),
                                            static_cast<intptr_t>(bytes)));
    }
    // The entry's whole text; an index out of range gives the empty text.
    void GetText(int index, CString& text) const;
};

class CProgressCtrl : public CWnd {};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    // Forgets the commands that wait for it (dialog::Command).
    ~CDialog() override;

    // Creates the dialog from its template and runs it modally. The loop never hands keys to
    // the dialog manager, so Tab, Enter and Escape reach the focused control alone.
    virtual intptr_t DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    UINT GetTemplateId() const { return m_nIDHelp; }
    // The result passed to EndDialog, or -1 while the dialog has not been ended.
    intptr_t GetModalResult() const { return m_bEnded ? m_nModalResult : -1; }

    // A command offered in the window's menus; choosing it sends WM_COMMAND with `id` and
    // code 0 to the dialog, as a menu does. With `systemMenu` it is an item after a separator
    // at the end of the window's system menu, where the toolkit's windows have one; with a
    // `contextControl` (0 for none) it is an item of that control's context menu, opened by a
    // right click, Shift+F10 or the menu key while the control has the focus. Call it once
    // the window exists (OnInitDialog); the command starts choosable.
    void AddMenuCommand(UINT id, const char* text, bool systemMenu, int contextControl);
    // Greys the command's items, or makes them choosable again. A greyed item cannot be
    // chosen.
    void EnableMenuCommand(UINT id, BOOL enable);

    // Files dropped on the window (DragAcceptFiles): their paths as the system named them,
    // and what it could not name. The backend hands over no drop while a handler runs or a
    // box or the picker is open. The toolkit's own dialogs do nothing with a drop.
    virtual void OnDropFiles(const DroppedFiles& drop);

    // Called by the backends, through dialog::InitDialog (platform/toolkit/backend.h): the
    // dialog's window exists and is about to be shown.
    BOOL HandleInitDialog();
    // Called by the backends, through dialog::Command, for WM_COMMAND from a control or the
    // window's close command.
    void HandleCommand(UINT id, UINT code);
    // Whether HandleCommand would run a handler for the command: the message map's, or the
    // end of the dialog for a click on IDOK or IDCANCEL.
    bool HandlesCommand(UINT id, UINT code) const;
    // Called by the backends, through dialog::DropFiles, for files dropped on the window.
    void HandleDropFiles(const DroppedFiles& drop);

protected:
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    int m_nModalResult = -1;
    bool m_bEnded = false;
};

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0)
        : CDialog(templateId), m_nCaptionId(captionId) {}

protected:
    UINT m_nCaptionId;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();

    CWnd* m_pMainWnd = nullptr;
    uint32_t m_dwRestartManagerSupportFlags = 0;
    // The executable's file name without extension unless a name was passed; the caption of
    // message boxes.
    CString m_strAppName;
};

CWinApp* AfxGetApp();
// Runs the application object: sets up the name, calls InitInstance and returns the
// process status. The platform's entry point calls it.
int AfxWinMain();
BOOL AfxEnableControlContainer();
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
