// The Win32 toolkit backend's ends of the process: its start, where no code page needs
// setting, and its end, taken at once.
#include "platform/system/win32/win32.h"

#include "platform/toolkit/backend.h"

#include <cstdlib>

namespace backend {

// The process's code page is left as the system (or the manifest) gives it: the program's texts
// are code page 932 whatever it is, converted at every crossing to Windows (win32.h).
void BeginProgram() {}

} // namespace backend

namespace sys {

void exit(int status) { ::exit(status); }

} // namespace sys
