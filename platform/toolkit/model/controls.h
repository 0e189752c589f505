// The model toolkit backend's controls (toolkit axis, platform/toolkit/model/): in-memory
// windows with the semantics the program relies on from the real ones, which the program drives
// through platform/toolkit/backend.h (controls_model.cpp). This header is their state, as a
// session shows it and a test reads it; session.h is what a session over these controls defines
// and uses, and model.h the test driver's API.
//
// What it supports: dialogs built from the generated template table; edits, static texts,
// buttons and automatic checkboxes (BM_CLICK flips the mark, then BN_CLICKED reaches the
// dialog); list boxes (sorted insertion, LB_INITSTORAGE, LB_GETTEXT/LEN, LB_GETCOUNT,
// LB_RESETCONTENT); the progress bar (16-bit range, step, position, STEPIT wrapping past the
// maximum to the minimum by the overshoot); a dialog's menu commands (kept, greyed, chosen
// by the test); the redraw flag of every window, its invalidations and its immediate paints
// (counted, not drawn); files dropped on a dialog that takes them (drop_model.cpp: none while
// a handler runs). Message boxes are recorded; the model's own session
// (session_model.cpp) shows none and answers what the test queued, else IDOK. The process's
// end is reported by throwing ProcessExit instead of being taken (exit_model.cpp).
//
// The controls are shared with the Qt backend (platform/toolkit/qt), which shows them in
// widgets: the state stays here, where the headless tests prove it, and the view learns of
// each change through the hooks of session.h, which every session part defines.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"
#include "platform/toolkit/model/sorted_entries.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CDialog;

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
    // The user's text has a character that the program's code page cannot hold; `text` is the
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
    // Dialogs: files dropped on the window reach its dialog (CWnd::DragAcceptFiles).
    bool acceptsFiles = false;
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

// A message box as the program asked for it (kept in the order shown, model.h's MessageBoxes).
struct MessageBoxRecord {
    CString text;
    CString caption;
    UINT type;
    void* owner;
};

// The window of a handle, for tests that look beneath the wrappers.
Window* FromHandle(void* handle);

// How many handlers run now: a command is being handled (WM_COMMAND to a dialog, a click's
// included) or dropped files are. A drop that comes meanwhile reaches no handler
// (drop_model.cpp).
int HandlersRunning();
// A handler's run, counted from the construction to the destruction (the model's process end
// is reported by throwing through it).
class HandlerScope {
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

} // namespace model
