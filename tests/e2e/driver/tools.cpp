// Flows that are no tests: helpers for scripts.
#include "harness.h"
#include "picker.h"

#include <cstdio>
#include <cstring>
#include <string>

// Shows the dialog active and at rest for tests/e2e/screenshot.sh: prints its place on the
// screen, waits for the file "screenshot.done" to appear in the working folder (at most two
// minutes), then closes it.
E2E_TOOL(show_for_screenshot) {
    session.Start();
    // Wine activates the new window while the driver's console still holds the foreground,
    // and paints the caption inactive; bringing it back to the front only from another
    // window repaints it active, as it looks to a user who just started the program.
    session.LeaveForeground();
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

// The picker's file-name box: its class, the limit the box keeps (EM_GETLIMITTEXT) and how
// much of a long text each way of putting it there leaves in it. By hand:
// run_e2e.sh ... measure_name_box ...
E2E_TOOL(measure_name_box) {
    session.Start();
    HWND picker = e2e::OpenPicker(session);
    HWND edit = e2e::Descendant(picker, e2e::kPickerFileName);
    wchar_t className[64] = {};
    GetClassNameW(edit, className, 64);
    std::printf("CLASS %ls LIMIT %ld\n", className,
                static_cast<long>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)));
    for (size_t size : {100u, 20000u, 29999u, 30000u, 30001u, 31199u}) {
        const std::wstring longText(size, L'x');
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longText.c_str()));
        std::printf("%zu: WM_SETTEXT %ld", size,
                    static_cast<long>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)));
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(longText.c_str()));
        std::printf(" EM_REPLACESEL %ld",
                    static_cast<long>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)));
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const size_t bytes = (longText.size() + 1) * sizeof(wchar_t);
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(GlobalLock(memory), longText.c_str(), bytes);
            GlobalUnlock(memory);
            SetClipboardData(CF_UNICODETEXT, memory);
            CloseClipboard();
            SendMessageW(edit, WM_PASTE, 0, 0);
            std::printf(" WM_PASTE %ld",
                        static_cast<long>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)));
        }
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        std::printf("\n");
    }
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    e2e::WaitUntil([&] { return !IsWindow(picker); }, 10000);
    session.Post(session.Dialog(), WM_CLOSE);
}
