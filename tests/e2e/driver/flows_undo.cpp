// The undo of the last run, reached as a user reaches it: the item of the window's system menu
// (opened by Alt+Space) and of the result list's context menu (the menu key, Shift+F10, the
// right click's WM_CONTEXTMENU), each chosen by its mnemonic in the real menu window. A greyed
// item chosen that way does nothing.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <cstdio>
#include <string>

using testsupport::UndoQuestion;

namespace {

constexpr DWORD kMenuTimeoutMs = e2e::kWaitMs;
// How long a greyed item is given to show a box that it must not show.
constexpr DWORD kNoBoxMs = 1500;

struct MenuSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK MatchMenu(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<MenuSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (process != search->process || !IsWindowVisible(window) ||
        std::string(className) != "#32768")
        return TRUE;
    search->found = window;
    return FALSE;
}

// The program's open menu window (the system's popup menu class), or null.
HWND OpenMenu(const e2e::Session& session) {
    MenuSearch search = {0, nullptr};
    GetWindowThreadProcessId(session.Dialog(), &search.process);
    EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForMenu(const e2e::Session& session) {
    HWND menu = nullptr;
    e2e::WaitUntil([&] { return (menu = OpenMenu(session)) != nullptr; }, kMenuTimeoutMs);
    return menu;
}

void PressShiftF10() {
    INPUT inputs[4] = {};
    const WORD keys[4] = {VK_SHIFT, VK_F10, VK_F10, VK_SHIFT};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, inputs, sizeof(INPUT));
}

enum class Route { SystemMenu, MenuKey, ShiftF10, RightClick };

const char* Name(Route route) {
    switch (route) {
    case Route::SystemMenu:
        return "system menu";
    case Route::MenuKey:
        return "menu key";
    case Route::ShiftF10:
        return "Shift+F10";
    default:
        return "right click";
    }
}

// Opens the menu by the route and presses the item's mnemonic, U. Gives the box that opened,
// or null; with none the menu is closed again with Escape. A box that is expected is waited for
// as long as a loaded machine needs; one that must not come, for kNoBoxMs.
HWND ChooseUndo(e2e::Session& session, Route route, bool boxExpected) {
    session.BringToForeground();
    if (route != Route::SystemMenu) {
        session.MouseClick(IDC_RENAMED_LIST);
        const bool focused = e2e::WaitUntil(
            [&] { return session.Focus() == session.Item(IDC_RENAMED_LIST); }, kMenuTimeoutMs);
        REQUIRE(focused, "the result list did not take the focus");
    }
    switch (route) {
    case Route::SystemMenu:
        session.PressKeyWithAlt(VK_SPACE);
        break;
    case Route::MenuKey:
        session.PressKey(VK_APPS);
        break;
    case Route::ShiftF10:
        PressShiftF10();
        break;
    case Route::RightClick: {
        // What the list box passes to its dialog after a right click at the point (screen
        // coordinates).
        RECT box = {};
        GetWindowRect(session.Item(IDC_RENAMED_LIST), &box);
        session.Post(session.Item(IDC_RENAMED_LIST), WM_CONTEXTMENU,
                     reinterpret_cast<WPARAM>(session.Item(IDC_RENAMED_LIST)),
                     MAKELPARAM(box.left + 10, box.top + 10));
        break;
    }
    }
    HWND menu = WaitForMenu(session);
    REQUIRE(menu != nullptr, "no menu opened by the " << Name(route));
    session.PressKey('U');
    HWND box = session.WaitForMessageBox(boxExpected ? e2e::kWaitMs : kNoBoxMs);
    if (box == nullptr) {
        for (int i = 0; i < 3 && OpenMenu(session) != nullptr; ++i) {
            session.PressKey(VK_ESCAPE);
            e2e::WaitUntil([&] { return OpenMenu(session) == nullptr; }, kMenuTimeoutMs);
        }
        EXPECT(OpenMenu(session) == nullptr, "the " << Name(route) << "'s menu stays open");
    }
    return box;
}

void Answer(e2e::Session&, HWND box, int button) {
    PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
    e2e::WaitUntil([&] { return !IsWindow(box); }, kMenuTimeoutMs);
}

} // namespace

E2E_FLOW(undo_through_the_system_menu_and_the_context_menu) {
    const std::string folder = session.Folder();
    const char* const names[] = {"a.jpg", "b.jpg", "c.jpg"};
    const char* const renamed[] = {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"};
    for (const char* name : names)
        e2e::MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();

    // Before any run both menus hold the item greyed.
    for (Route route : {Route::SystemMenu, Route::MenuKey}) {
        HWND box = ChooseUndo(session, route, false);
        EXPECT(box == nullptr, "a box before any run, by the "
                                   << Name(route) << ": "
                                   << e2e::Quote(session.MessageBoxText(box)));
        if (box != nullptr)
            Answer(session, box, IDNO);
    }

    HWND picker = e2e::OpenPicker(session);
    e2e::Choose(picker, "\"a.jpg\" \"b.jpg\" \"c.jpg\"");
    e2e::WaitForSelectedCount(session, "3");
    session.SetText(IDC_HEADER, "trip");
    session.PostClick(IDC_START_CHANGE);
    const bool ran = e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; },
                                    e2e::kPickerTimeoutMs);
    REQUIRE(ran, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));

    // The system menu's item asks first; No is the default and changes nothing.
    HWND box = ChooseUndo(session, Route::SystemMenu, true);
    REQUIRE(box != nullptr, "the system menu's item showed no question");
    EXPECT(session.MessageBoxText(box) == UndoQuestion(3, folder),
           "question " << e2e::Quote(session.MessageBoxText(box)));
    EXPECT(GetDlgItem(box, IDYES) != nullptr && GetDlgItem(box, IDNO) != nullptr,
           "the question has no Yes and No");
    EXPECT(session.Focus() == GetDlgItem(box, IDNO), "No is not the default button");
    Answer(session, box, IDNO);
    for (const char* name : renamed)
        EXPECT(e2e::Exists(folder + "\\" + name), name << " is gone after No");
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 3,
           "result list " << session.ListCount(IDC_RENAMED_LIST));

    // The context menu, by the menu key: Yes renames every file back.
    box = ChooseUndo(session, Route::MenuKey, true);
    REQUIRE(box != nullptr, "the context menu's item showed no question");
    EXPECT(session.MessageBoxText(box) == UndoQuestion(3, folder),
           "question " << e2e::Quote(session.MessageBoxText(box)));
    Answer(session, box, IDYES);
    const bool back =
        e2e::WaitUntil([&] { return session.ListCount(IDC_RENAMED_LIST) == 0; }, kMenuTimeoutMs);
    EXPECT(back, "result list " << session.ListCount(IDC_RENAMED_LIST));
    for (const char* name : names) {
        const std::string content = e2e::ReadWholeFile(folder + "\\" + name);
        EXPECT(content == std::string("photo ") + name, name << " holds " << e2e::Quote(content));
    }
    for (const char* name : renamed)
        EXPECT(!e2e::Exists(folder + "\\" + name), name << " is still there");
    EXPECT(session.Text(IDC_RENAMED_COUNT).empty(),
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    EXPECT(session.ListCount(IDC_SELECTED_LIST) == 3,
           "selection list " << session.ListCount(IDC_SELECTED_LIST));
    EXPECT(session.Text(IDC_SELECTED_COUNT) == "3",
           "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT)));

    // Nothing left to undo: every route finds the item greyed.
    for (Route route : {Route::SystemMenu, Route::MenuKey, Route::ShiftF10, Route::RightClick}) {
        box = ChooseUndo(session, route, false);
        EXPECT(box == nullptr, "a box after the undo, by the "
                                   << Name(route) << ": "
                                   << e2e::Quote(session.MessageBoxText(box)));
        if (box != nullptr)
            Answer(session, box, IDNO);
    }
    // A command sent past the greyed item does nothing either.
    session.Post(session.Dialog(), WM_SYSCOMMAND, IDM_UNDO, 0);
    EXPECT(session.WaitForMessageBox(kNoBoxMs) == nullptr, "a box from the greyed command");

    // The same choice runs again at once, and the undo is offered again, by Shift+F10 and by the
    // right click.
    session.SetText(IDC_HEADER, "tour");
    session.PostClick(IDC_START_CHANGE);
    const bool again = e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; },
                                      e2e::kPickerTimeoutMs);
    REQUIRE(again, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    for (Route route : {Route::ShiftF10, Route::RightClick}) {
        box = ChooseUndo(session, route, true);
        EXPECT(box != nullptr, "no question by the " << Name(route));
        if (box != nullptr)
            Answer(session, box, IDNO);
    }
    EXPECT(e2e::Exists(folder + "\\tour0000.jpg"), "tour0000.jpg is gone after No");

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}

// For the screenshots of the menus: the system menu before any run (the item greyed), then
// after a run the system menu and the result list's context menu, each standing open until the
// file <folder>\menuN.done appears, and each announced with the dialog's place on the screen.
E2E_TOOL(undo_menus_for_screenshot) {
    const std::string folder = session.Folder();
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"})
        e2e::MakeFile(folder + "\\" + name, name);
    session.Start();
    SetForegroundWindow(GetDesktopWindow());
    Sleep(300);

    auto hold = [&](int shot) {
        session.BringToForeground();
        if (shot < 2) {
            session.PressKeyWithAlt(VK_SPACE);
        } else {
            session.MouseClick(IDC_RENAMED_LIST);
            e2e::WaitUntil([&] { return session.Focus() == session.Item(IDC_RENAMED_LIST); },
                           kMenuTimeoutMs);
            session.PressKey(VK_APPS);
        }
        HWND menu = WaitForMenu(session);
        REQUIRE(menu != nullptr, "no menu for shot " << shot);
        RECT box = {};
        GetWindowRect(session.Dialog(), &box);
        std::printf("MENU%d %ldx%ld+%ld+%ld\n", shot, box.right - box.left, box.bottom - box.top,
                    box.left, box.top);
        std::fflush(stdout);
        const std::string done = folder + "\\menu" + std::to_string(shot) + ".done";
        e2e::WaitUntil([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
                       120000);
        for (int i = 0; i < 3 && OpenMenu(session) != nullptr; ++i) {
            session.PressKey(VK_ESCAPE);
            e2e::WaitUntil([&] { return OpenMenu(session) == nullptr; }, kMenuTimeoutMs);
        }
    };

    hold(0);
    HWND picker = e2e::OpenPicker(session);
    e2e::Choose(picker, "\"IMG_0001.jpg\" \"IMG_0002.jpg\" \"IMG_0003.jpg\"");
    e2e::WaitForSelectedCount(session, "3");
    session.SetText(IDC_HEADER, "trip");
    session.PostClick(IDC_START_CHANGE);
    e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; }, e2e::kPickerTimeoutMs);
    hold(1);
    hold(2);

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(15000, &status) && status == 0, "exit status " << status);
}
