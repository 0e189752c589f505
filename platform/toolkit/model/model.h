// The model toolkit backend's test driver (toolkit axis, platform/toolkit/model/): what a
// headless test of the dialog's handlers uses to open the dialog in its own process, act on its
// controls as the user does, script the modal run, the message boxes' answers and the file
// picker, and read what the program did. The controls' state it reads is controls.h's.
#pragma once

#include "platform/cstring.h"
#include "platform/toolkit/model/controls.h"
#include "platform/toolkit/picker.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <vector>

class CDialog;
class CWnd;

namespace model {

// Every message box shown since the last Reset, in order.
std::vector<MessageBoxRecord>& MessageBoxes();
// Called as each message box is shown, before it is answered, for a test that looks at the
// dialog while the box stands (Reset drops it).
void SetMessageBoxHook(std::function<void(const MessageBoxRecord&)> hook);
// The answers of the next message boxes, in order (IDYES, IDNO, ...), as the user gives them;
// a box shown with none left is answered as before (the model's session: IDOK).
void AnswerMessageBoxes(std::vector<int> answers);
// What the next modal run does once its dialog is initialised; without a script the loop
// ends at once and DoModal returns -1, as if the window had gone.
void SetModalScript(std::function<void(CDialog&)> script);

// Creates the dialog's window from its template and runs its initialisation, exactly as the
// modal run does, but returns at once so that the test can drive it.
void Open(CDialog& dialog);
// Destroys the dialog's window (its wrappers' handles dangle afterwards, as on Windows).
void Close(CDialog& dialog);

// Clears the recorded message boxes and any script.
void Reset();

Window* Find(const CWnd& dialog, int id);
CString Text(const CWnd& dialog, int id);
void SetText(CWnd& dialog, int id, const char* text);
// The user typed a text with a character the program's code page has no form for (a Windows edit
// holds UTF-16); a plain read gives `lookAlike`, the system's best fit, and an exact read
// refuses it.
void TypeInexact(CWnd& dialog, int id, const char* lookAlike);
// BM_CLICK on the control: an automatic checkbox flips, then BN_CLICKED goes to the dialog.
void Click(CWnd& dialog, int id);
std::vector<CString> Entries(const CWnd& dialog, int id);
int Check(const CWnd& dialog, int id);

// The dialog's menu commands as its menus show them, in order: those of the system menu, and
// those of the context menu of the control `id`.
std::vector<MenuCommand> SystemMenu(const CWnd& dialog);
std::vector<MenuCommand> ContextMenu(const CWnd& dialog, int id);
// Chooses the command from a menu, as the user does: WM_COMMAND goes to the dialog when a
// menu holds the command and it is not greyed; false (and nothing sent) otherwise.
bool ChooseMenuCommand(CWnd& dialog, UINT id);

// The user drops files on the dialog's window from the file manager: these full paths in the
// drop's order, and `unrepresentable` more whose paths the program's code page cannot hold, and
// `notLocal` more that are no file of this machine (sftp: or smb: locations). True when the
// window took the drop and its dialog's handler ran; false, and nothing handled, when the window
// does not take files (CWnd::DragAcceptFiles) or a handler runs (a run, an undo, a box or the
// picker standing).
bool DropFiles(CWnd& dialog, const std::vector<CString>& paths, int unrepresentable = 0,
               int notLocal = 0);

// ---- the scripted file picker (platform/toolkit/model/filedialog_model.cpp) ----------------
// Each picker that opens takes the next answer a test queued, in order; with none left the user
// cancels. Every request is kept so that a test can read what the picker was asked.

// The user chooses these names in the folder, in the picker's order (one name: one file).
// `unrepresentable` more were chosen whose names the program's code page cannot hold.
void PickFiles(const CString& folder, const std::vector<CString>& names, int unrepresentable = 0);
// The user chooses the file of this full path.
void PickPath(const CString& path);
// The picker reports these items as they are given: a path and, apart from it, the item's
// own name, which a picker that cuts or changes paths leaves different from the path's end.
void PickItems(const std::vector<PickedItem>& items);
// The picker's file-name box keeps this many characters (0, the default: no limit), as
// Windows' picker does: a choice whose names reach it ends without its last file, which the
// box may have cut (PickerChoice::cutByNameBox). Reset sets it back.
void SetNameBoxLimit(size_t characters);
// The user cancels or closes the picker.
void CancelPicker();
// The picker cannot be shown at all.
void FailPicker();
// What every picker shown since the last reset was asked, in order.
const std::vector<PickerRequest>& PickerRequests();
// Forgets the queued answers and the requests (Reset does this too).
void ResetPicker();

} // namespace model
