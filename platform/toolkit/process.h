// The two process-wide entries that the program calls with the system's names but that each
// toolkit backend defines, because what they do depends on the toolkit (its exit_<name>.cpp
// and controls_<name>.cpp): the process's end, which the model reports to the test instead of
// taking, and the common controls' registration, which only real Win32 windows need. Part of
// the toolkit contract (platform/toolkit/backend.h), and brought to the program by
// platform/toolkit.h.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace sys {

// Ends the process with the status. On the model backend the end is reported to the test
// (model::ProcessExit is thrown) rather than taken.
void exit(int status);

// Registers the common control classes of `classes` (ICC_* bits) for the process: TRUE when
// they can be made. Only the Win32 backend has anything to register.
BOOL InitCommonControlsEx(uint32_t recordSize, uint32_t classes);

} // namespace sys
