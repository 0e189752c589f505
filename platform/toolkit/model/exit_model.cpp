// The process's start and end on the model. The start asks nothing of the process: the
// headless tests choose their locale themselves, and the lead-byte rule follows it (their
// Shift JIS cases need that). The end is reported to the test that drove the dialog there, so
// that it can check the status and go on (model::ProcessExit).
#include "platform/toolkit/backend.h"
#include "platform/toolkit/model/controls.h"

namespace backend {

void BeginProgram() {}

} // namespace backend

namespace sys {

void exit(int status) { throw model::ProcessExit{status}; }

} // namespace sys
