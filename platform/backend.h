// What a toolkit backend provides: window handles, messages, texts, the modal run, message
// boxes and the process's end. The shared toolkit code (platform/toolkit.cpp) is written on
// these alone; platform/win32/toolkit_win32.cpp and platform/model/toolkit_model.cpp
// implement them. Only the platform layer includes this header.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

class CDialog;
struct PickerRequest;
struct PickerChoice;

namespace backend {

using Handle = void*;

intptr_t Send(Handle window, UINT message, uintptr_t wParam, intptr_t lParam);
void SetText(Handle window, const char* text);
CString GetText(Handle window);
Handle Child(Handle dialog, int id);

// Creates the dialog from its template, owned by `owner` (may be null), runs its
// initialisation and the modal loop. Returns the result passed to EndDialog, or -1 when
// the dialog could not be created or the loop ended otherwise.
intptr_t RunModal(CDialog& dialog, Handle owner);
// Ends the modal loop of the dialog with the result and destroys its window.
void EndModal(CDialog& dialog, int result);

int MessageBox(Handle owner, const char* text, const char* caption, UINT type);

// Shows the file picker that the request describes (platform/filedialog.h), modal to its
// owner. IDOK with the user's choice in `choice`; IDCANCEL when the user cancelled; -1 when
// the picker could not be shown.
int RunFilePicker(const PickerRequest& request, PickerChoice& choice);

// Marks the whole window for repainting (erasing its background first when asked).
void Invalidate(Handle window, bool erase);
// Paints what of the window is marked for repainting now, without waiting for the message
// loop (UpdateWindow).
void Update(Handle window);

// The application's restart registration with the system, if it has one.
void RegisterRestart(uint32_t flags);

} // namespace backend
