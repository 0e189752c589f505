// The toolkit axis: what a toolkit backend provides, in platform/toolkit/<name>/ (files of the
// stems controls_, session_, filedialog_, exit_, drop_<name>.cpp, or another backend's part
// reused). Only the platform includes this header. A backend must provide:
// - window handles the wrappers hold as opaque values;
// - messages to a control with the numbers and results of platform/types.h;
// - window texts as bytes in the program's code page, and so the texts messages carry (a list
//   box entry, its length in bytes);
// - dialogs built from their templates, and their menu commands;
// - the modal run, message boxes, repainting;
// - the file picker (picker.h) and dropped files (drop.h);
// - the restart registration and the program's start (either may do nothing);
// - sys::exit and sys::InitCommonControlsEx (process.h).
// docs/CONTRIBUTING.md ("What a toolkit backend defines") lists which file defines each.
#pragma once

#include "platform/cstring.h"
#include "platform/toolkit/process.h"
#include "platform/types.h"

#include <cstdint>

class CDialog;
class CWnd;
struct PickerRequest;
struct PickerChoice;
struct DroppedFiles;

namespace backend {

using Handle = void*;

intptr_t Send(Handle window, UINT message, uintptr_t wParam, intptr_t lParam);
void SetText(Handle window, const char* text);
CString GetText(Handle window);
// The window's text exactly as it holds it, in the program's code page. False, with the empty
// text, when a character of it has no form there: a plain GetText would give a look-alike in
// its place. A backend whose texts are all representable always answers true.
bool GetTextExact(Handle window, CString& text);
Handle Child(Handle dialog, int id);

// Creates the dialog from its template, owned by `owner` (may be null), runs its
// initialisation and the modal loop. Returns the result passed to EndDialog, or -1 when
// the dialog could not be created or the loop ended otherwise.
intptr_t RunModal(CDialog& dialog, Handle owner);
// Ends the modal loop of the dialog with the result and destroys its window.
void EndModal(CDialog& dialog, int result);

int MessageBox(Handle owner, const char* text, const char* caption, UINT type);

// Shows the file picker that the request describes (platform/toolkit/picker.h), modal to its
// owner. IDOK with the user's choice in `choice`; IDCANCEL when the user cancelled; -1 when
// the picker could not be shown.
int RunFilePicker(const PickerRequest& request, PickerChoice& choice);

// Marks the whole window for repainting (erasing its background first when asked).
void Invalidate(Handle window, bool erase);
// Paints what of the window is marked for repainting now, without waiting for the message
// loop (UpdateWindow).
void Update(Handle window);

// The dialog's menu commands (CDialog::AddMenuCommand): the item added to its window's
// system menu and/or the context menu of its control `contextControl` (null for none); the
// item's state changed.
void AddMenuCommand(Handle dialog, UINT id, const char* text, bool systemMenu,
                    Handle contextControl);
void EnableMenuCommand(Handle dialog, UINT id, bool enabled);

// Files dropped on the window from the desktop's file manager reach its dialog
// (dialog::DropFiles, with platform/toolkit/drop.h's record) while `accept` holds; a window
// refuses drops until asked. A drop that comes while a handler runs or a box or the picker is
// open reaches no handler.
void AcceptDroppedFiles(Handle window, bool accept);

// The application's restart registration with the system, if it has one.
void RegisterRestart(uint32_t flags);

// The toolkit's part of the program's start, after the system's (sys::BeginProcess) and
// before the application object runs (AfxWinMain calls it first): what the toolkit needs of
// the process, such as the character set it hands texts over in. It may do nothing.
void BeginProgram();

} // namespace backend

// ---- what a backend asks of the dialog it runs ----------------------------------------------
// A backend runs the program's dialogs (CDialog, platform/toolkit.h) but knows them only by
// these functions, which the shared toolkit code defines over its classes
// (platform/toolkit.cpp): so the seam is called back only through here, and no backend needs
// the header of the program above it. Their namespace says what they reach: the dialog, not
// the toolkit (platform/toolkit.h) nor its axis (platform/toolkit/).
namespace dialog {

// The window a wrapper holds: set by the backend as it builds the dialog's window, null again
// once the window is gone. (A dialog has its own overloads: to a backend, which does not see
// the classes, a CDialog is no CWnd.)
backend::Handle WindowOf(const CWnd& window);
backend::Handle WindowOf(const CDialog& dialog);
void SetWindowOf(CDialog& dialog, backend::Handle handle);
// The resource identifier of the template the dialog is built from.
UINT TemplateOf(const CDialog& dialog);
// Runs the dialog's initialisation, as WM_INITDIALOG does, with its result.
BOOL InitDialog(CDialog& dialog);
// Delivers WM_COMMAND from a control, a menu command (code 0), or the window's close command
// (IDCANCEL, BN_CLICKED). No handler starts inside another: a command the dialog handles that
// comes while a handler runs (a command's or a drop's) waits, and runs once that handler has
// returned, in the order the commands came, as the system's queue keeps a click for after a
// run; one that comes while that handler's box or the picker is open is dropped, as the
// system drops a click on the window disabled under them. A notification that nothing handles
// (a text changed) passes at once.
void Command(CDialog& dialog, UINT id, UINT code);
// Whether a handler runs now: the backend's long work (painting, looking at its queue) and its
// refusals (a drop, a menu) ask.
bool HandlerRunning();
// False while a handler's box or the picker is open: a control that acts on a click by itself
// before its command comes (a check box that flips its mark) must then not act, or it would no
// longer show what the dialog holds.
bool TakesClicks();
// A box or the picker shown inside a handler, from its opening to its close (the shared
// AfxMessageBox and CFileDialog::DoModal hold one).
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    bool m_inHandler;
};
// The result passed to EndDialog, or -1 while the dialog has not been ended.
intptr_t ModalResult(const CDialog& dialog);
// Delivers files dropped on the dialog's window (CDialog::OnDropFiles); the drop's handler is a
// handler as a command's is.
void DropFiles(CDialog& dialog, const DroppedFiles& drop);

} // namespace dialog
