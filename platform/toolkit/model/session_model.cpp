// The model's session: a modal run that plays the test's script, message boxes recorded and
// answered at once (as the test queued, else OK), painting counted. No view: the controls are all
// there is.
#include "platform/toolkit/backend.h"
#include "platform/toolkit/model/session.h"

namespace model {

void ViewOpened(CDialog&, Window&) {}
void ViewShown(CDialog&) {}
void ViewChanged(Window&, Change) {}
void ViewClosing(CDialog&, Window&) {}
void ViewSettle() {}

} // namespace model

namespace backend {

intptr_t RunModal(CDialog& dialog, Handle) {
    // Without a script the loop ends at once, as if the window had gone.
    return model::RunModalScript(dialog, nullptr);
}

void EndModal(CDialog&, int) {}

int MessageBox(Handle owner, const char* text, const char* caption, UINT type) {
    model::RecordMessageBox(model::MessageBoxRecord{text, caption, type, owner});
    const int answer = model::TakeMessageBoxAnswer();
    return answer != 0 ? answer : IDOK;
}

void Invalidate(Handle handle, bool) {
    if (model::Window* window = model::FromHandle(handle))
        ++window->invalidations;
}

void Update(Handle handle) {
    // A window whose redraw is off is not painted, as on Windows.
    model::Window* window = model::FromHandle(handle);
    if (window != nullptr && window->redraw)
        ++window->updates;
}

void RegisterRestart(uint32_t) {}

} // namespace backend
