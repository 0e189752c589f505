// The model's session: a modal run that plays the test's script, message boxes recorded and
// answered at once, painting counted. No view: the controls are all there is.
#include "platform/backend.h"
#include "platform/toolkit.h"
#include "platform/toolkit/model/model.h"

namespace model {

void ViewOpened(CDialog&, Window&) {}
void ViewShown(CDialog&) {}
void ViewChanged(Window&, Change) {}
void ViewClosing(CDialog&, Window&) {}

} // namespace model

namespace backend {

intptr_t RunModal(CDialog& dialog, Handle) {
    if (!model::CreateWindowOf(dialog))
        return -1;
    dialog.HandleInitDialog();
    std::function<void(CDialog&)> script = model::TakeModalScript();
    // The window goes with the run however it ends, a reported process end included.
    struct Closer {
        CDialog& dialog;
        ~Closer() { model::Close(dialog); }
    } closer{dialog};
    if (script)
        script(dialog);
    return dialog.GetModalResult();
}

void EndModal(CDialog&, int) {}

int MessageBox(Handle owner, const char* text, const char* caption, UINT type) {
    model::MessageBoxes().push_back(model::MessageBoxRecord{text, caption, type, owner});
    return IDOK;
}

void Invalidate(Handle handle, bool) {
    if (model::Window* window = model::FromHandle(handle))
        ++window->invalidations;
}

void RegisterRestart(uint32_t) {}

} // namespace backend
