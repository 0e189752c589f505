// The process entry point: the system's start, then the toolkit's start-up runs the
// application object.
#include "platform/system.h"
#include "platform/toolkit.h"

int main() {
    sys::BeginProcess();
    return AfxWinMain();
}
