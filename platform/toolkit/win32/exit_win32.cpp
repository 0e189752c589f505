// The Win32 toolkit backend's ends of the process: its start, where the ANSI code page needs
// no setting, and its end, taken at once.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"

#include <cstdlib>

namespace backend {

// The process's ANSI code page is the system's from the start: nothing to do.
void BeginProgram() {}

} // namespace backend

namespace sys {

void exit(int status) { ::exit(status); }

} // namespace sys
