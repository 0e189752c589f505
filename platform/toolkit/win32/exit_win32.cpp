// The Win32 toolkit backend's ends of the process: its start, where no code page needs
// setting and a long copy is told how to keep the window alive, and its end, taken at once.
#include "platform/system/win32/win32.h"

#include "platform/system/native.h"
#include "platform/toolkit/backend.h"

#include <cstdlib>

namespace win32session {
// Looks at the queue now and then while a handler runs (session_win32.cpp).
void KeepAlive();
} // namespace win32session

namespace backend {

// The process's code page is left as the system (or the manifest) gives it: the program's texts
// are code page 932 whatever it is, converted at every crossing to Windows (win32.h). A copy of
// one large file takes longer than the system waits for the window: it looks at the queue
// between its pieces.
void BeginProgram() { sys::native::g_whileBusy = &win32session::KeepAlive; }

} // namespace backend

namespace sys {

void exit(int status) { ::exit(status); }

} // namespace sys
