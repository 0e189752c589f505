// The process's end on the desktop: at once, with the status, as the runtime's exit takes it.
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>

namespace sys {

void exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace sys
