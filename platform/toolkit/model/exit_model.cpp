// The process's end on the model: reported to the test that drove the dialog there, so that
// it can check the status and go on (model::ProcessExit).
#include "platform/system.h"
#include "platform/toolkit/model/model.h"

namespace sys {

void exit(int status) {
    throw model::ProcessExit{status};
}

} // namespace sys
