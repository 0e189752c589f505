// Flows that are no tests: helpers for scripts.
#include "harness.h"

#include <cstdio>

// Shows the dialog active and at rest for tests/e2e/screenshot.sh: prints its place on the
// screen, waits for the file "screenshot.done" to appear in the working folder (at most two
// minutes), then closes it.
E2E_TOOL(show_for_screenshot) {
    session.Start();
    // Wine activates the new window while the driver's console still holds the foreground,
    // and paints the caption inactive; bringing it back to the front only from another
    // window repaints it active, as it looks to a user who just started the program.
    SetForegroundWindow(GetDesktopWindow());
    Sleep(300);
    session.BringToForeground();
    RECT box = {};
    GetWindowRect(session.Dialog(), &box);
    std::printf("DIALOG %ldx%ld+%ld+%ld\n", box.right - box.left, box.bottom - box.top, box.left,
                box.top);
    const std::string done = session.Folder() + "\\screenshot.done";
    e2e::WaitUntil([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
                   120000);
    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(15000, &status) && status == 0, "exit status " << status);
}
