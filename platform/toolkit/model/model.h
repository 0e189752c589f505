// The model toolkit backend (toolkit axis, platform/toolkit/model/): in-memory windows and
// controls with the semantics the program relies on from the real ones, for headless tests
// of the dialog's handlers in one process. It provides the operations of
// platform/toolkit/backend.h; this header is what tests use to drive and inspect it.
//
// What it supports: dialogs built from the generated template table; edits, static texts,
// buttons and automatic checkboxes (BM_CLICK flips the mark, then BN_CLICKED reaches the
// dialog); list boxes (sorted insertion, LB_INITSTORAGE, LB_GETTEXT/LEN, LB_GETCOUNT,
// LB_RESETCONTENT); the progress bar (16-bit range, step, position, STEPIT wrapping past the
// maximum to the minimum by the overshoot); a dialog's menu commands (kept, greyed, chosen
// by the test); the redraw flag of every window, its
// invalidations and its immediate paints (counted, not drawn). Message boxes are recorded;
// the model's own session (session_model.cpp) shows none and answers what the test queued,
// else IDOK.
// The process's end is reported by throwing ProcessExit instead of being taken
// (exit_model.cpp).
//
// The controls are shared with the Qt backend (platform/toolkit/qt), which shows them in
// widgets: the state stays here, where the headless tests prove it, and the view learns of
// each change through the View* functions below, which every session part defines.
#pragma once

#include "platform/cstring.h"
#include "platform/toolkit/picker.h"
#include "platform/types.h"
#include "platform/toolkit/model/sorted_entries.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CDialog;
class CWnd;

namespace model {

// A command of a dialog's menus (CDialog::AddMenuCommand), kept on the dialog's window.
struct MenuCommand {
    UINT id = 0;
    CString text;
    bool systemMenu = false;
    int contextControl = 0; // the control whose context menu holds it, or 0
    bool enabled = true;
};

// What a control is, worked out once from its class name and style when it is built (KindOf),
// so that the model's messages and a session's view ask the kind, not the class name and the
// style bits.
enum class Kind {
    Other, // the dialog's own window, or a class the model does not know
    Edit,
    Static,
    Icon, // a static control showing an icon (SS_ICON)
    ListBox,
    Progress,
    PushButton, // a button of no kind below (BS_PUSHBUTTON, BS_DEFPUSHBUTTON, ...)
    CheckBox,
    AutoCheckBox,
    ThreeState,
    AutoThreeState,
    RadioButton,
    AutoRadioButton,
    GroupBox,
};
Kind KindOf(const CString& className, uint32_t style);
// Every button kind, from PushButton to GroupBox: the controls of class "Button".
bool IsButton(Kind kind);

struct Window {
    Window* parent = nullptr;
    CDialog* dialog = nullptr; // set for a dialog window
    int id = 0;
    CString className;
    Kind kind = Kind::Other; // KindOf(className, style), set as the window is built
    CString text;
    // The user's text has a character that the ANSI code page cannot hold; `text` is the
    // look-alike the system's plain conversion gives (TypeInexact). Any new text clears it.
    bool inexact = false;
    uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int resourceId = 0; // the icon an icon control shows
    std::vector<std::unique_ptr<Window>> children;

    // Buttons.
    int check = BST_UNCHECKED;
    // List boxes.
    SortedEntries entries;
    size_t reservedEntries = 0;
    size_t reservedBytes = 0;
    // Progress bars.
    uint16_t rangeLow = 0;
    uint16_t rangeHigh = 100;
    int step = 10;
    int pos = 0;
    // Painting: the redraw flag (WM_SETREDRAW), how often the window was invalidated, and how
    // often it was painted at once (UpdateWindow) with its redraw on.
    bool redraw = true;
    int invalidations = 0;
    int updates = 0;
    // Dialogs: the commands of the system menu and of the controls' context menus.
    std::vector<MenuCommand> menuCommands;
    // The session's own object for this window (the Qt backend's widget), or null.
    void* view = nullptr;

    bool IsSortedList() const;
    bool IsAutoCheckbox() const;
    // The highest state BM_SETCHECK can give the control: 0 for anything but a check box
    // or radio button, 2 for a three-state box, 1 otherwise.
    int MaxCheckState() const;
};

// Thrown where the real program would end the process.
struct ProcessExit {
    int status;
};

struct MessageBoxRecord {
    CString text;
    CString caption;
    UINT type;
    void* owner;
};

// Every message box shown since the last Reset, in order.
std::vector<MessageBoxRecord>& MessageBoxes();
// Called as each message box is shown, before it is answered, for a test that looks at the
// dialog while the box stands (Reset drops it).
void SetMessageBoxHook(std::function<void(const MessageBoxRecord&)> hook);
// For the sessions: keeps the box among those shown and calls the hook, as it shows.
void RecordMessageBox(const MessageBoxRecord& box);
// The answers of the next message boxes, in order (IDYES, IDNO, ...), as the user gives them;
// a box shown with none left is answered as before (the model's session: IDOK).
void AnswerMessageBoxes(std::vector<int> answers);
// For the sessions: the answer queued for the box being shown, taken from the queue, or 0.
int TakeMessageBoxAnswer();

// ---- the session's part: a view of the controls --------------------------------------------
// What changed in a control.
enum class Change { Text, Check, Entries, Redraw, Progress };
// The dialog's window has been built from its template; its initialisation has not run yet.
void ViewOpened(CDialog& dialog, Window& window);
// The dialog's initialisation has run: the window is ready to be seen.
void ViewShown(CDialog& dialog);
// The control's state changed (called after every change, so it must be cheap).
void ViewChanged(Window& control, Change change);
// The window is about to be destroyed.
void ViewClosing(CDialog& dialog, Window& window);
// Brings every view up to date and has it painted now, as the event loop would once the
// handler returned (for measurements that include the showing; nothing on the model).
void ViewSettle();

// Builds the dialog's window from its template (ViewOpened included) without running its
// initialisation; false when there is no template.
bool CreateWindowOf(CDialog& dialog);
// The modal run every session shares: the window built and initialised as Open does, then the
// script set for this run (the next run has none unless one is set) or, without one,
// `unscripted`; the window goes with the run however it ends, a reported process end included.
// The dialog's modal result, or -1 when there is no template.
intptr_t RunModalScript(CDialog& dialog, const std::function<void(CDialog&)>& unscripted);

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
// The user typed a text with a character the ANSI code page has no form for (a Windows edit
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

// The window of a handle, for tests that look beneath the wrappers.
Window* FromHandle(void* handle);

// ---- the scripted file picker (platform/toolkit/model/filedialog_model.cpp)
// ---------------------- Each picker that opens takes the next answer a test queued, in order; with
// none left the user cancels. Every request is kept so that a test can read what the picker was
// asked.

// The user chooses these names in the folder, in the picker's order (one name: one file).
// `unrepresentable` more were chosen whose names the ANSI code page cannot hold.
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
