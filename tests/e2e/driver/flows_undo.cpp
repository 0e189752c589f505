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
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::UndoQuestion;
using testsupport::UndoRefusedMessage;
using testsupport::UndoReplacedMessage;

namespace {

constexpr DWORD kMenuTimeoutMs = e2e::kWaitMs;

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
// or null. A box that is expected is waited for as long as a loaded machine needs. Where none
// may come, Escape follows the U, and once the menu has gone both keys have been handled: the
// box, had the U opened one, stands once the program has handled what the menu posted.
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
    if (boxExpected)
        return session.WaitForMessageBox(e2e::kWaitMs);
    // A greyed item's mnemonic may leave the menu open; Escape closes it, and reaches the
    // focused control, which does nothing with it, when the menu has closed already.
    session.PressKey(VK_ESCAPE);
    const bool closed =
        e2e::WaitUntil([&] { return OpenMenu(session) == nullptr; }, kMenuTimeoutMs);
    REQUIRE(closed, "the " << Name(route) << "'s menu stays open");
    return session.MessageBoxAfterPostedMessages();
}

void Answer(e2e::Session&, HWND box, int button) {
    PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
    REQUIRE(e2e::WaitUntil([&] { return !IsWindow(box); }, kMenuTimeoutMs),
            "the box did not close on button " << button);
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
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a box from the greyed command");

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
    session.LeaveForeground();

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

namespace {

// The system's own text for an error, as the program gives it: FormatMessageA in the code page,
// without its line end.
std::string SystemText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = text != nullptr ? std::string(text, length) : std::to_string(error);
    if (text != nullptr)
        LocalFree(text);
    while (!result.empty() &&
           (result.back() == '\r' || result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    return result;
}

// Chooses the undo from the system menu and answers its question with Yes: the box that comes
// after it (a stop), or null when none comes within `waitMs`.
HWND UndoWithYes(e2e::Session& session, DWORD waitMs) {
    HWND question = ChooseUndo(session, Route::SystemMenu, true);
    REQUIRE(question != nullptr, "the undo showed no question");
    Answer(session, question, IDYES);
    return session.WaitForMessageBox(waitMs);
}

// Another program moves the renamed trip0001.jpg away (to keep.jpg) and puts a file of its own
// under that name.
void PutAStrangerUnderTrip0001(const std::string& folder) {
    REQUIRE(MoveFileW(e2e::Wide(folder + "\\trip0001.jpg").c_str(),
                      e2e::Wide(folder + "\\keep.jpg").c_str()),
            "trip0001.jpg not moved away, error " << GetLastError());
    e2e::MakeFile(folder + "\\trip0001.jpg", "a stranger");
}

// What the folder holds once the undo stopped at the stranger: the stranger and keep.jpg as
// they were, the file renamed after trip0001.jpg back under its old name, and nothing else.
void ExpectTheStrangerLeftAlone(const std::string& folder) {
    const struct {
        const char* name;
        const char* content;
    } after[] = {{"trip0000.jpg", "photo a.jpg"},
                 {"trip0001.jpg", "a stranger"},
                 {"keep.jpg", "photo b.jpg"},
                 {"c.jpg", "photo c.jpg"}};
    for (const auto& file : after) {
        const std::string content = e2e::ReadWholeFile(folder + "\\" + file.name);
        EXPECT(content == file.content, file.name << " holds " << e2e::Quote(content));
    }
    EXPECT(e2e::FolderEntries(folder).size() == 4,
           "the folder holds " << e2e::FolderEntries(folder).size() << " entries, not 4");
}

} // namespace

// The undo meets a file that another program holds open with share mode 0, then, once it is
// free, a file that another program put under a recorded new name after moving the renamed one
// away: each stops the undo with its own reason, the held one in the system's own words, and no
// file goes anywhere it should not.
E2E_FLOW(undo_stops_at_a_held_file_and_at_a_stranger) {
    const std::string folder = session.Folder();
    const char* const names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (const char* name : names)
        e2e::MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();
    HWND picker = e2e::OpenPicker(session);
    e2e::Choose(picker, "\"a.jpg\" \"b.jpg\" \"c.jpg\"");
    e2e::WaitForSelectedCount(session, "3");
    e2e::RunRename(session, "trip", "3");

    const std::wstring held = e2e::Wide(folder + "\\trip0002.jpg");
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(holder != INVALID_HANDLE_VALUE,
            "trip0002.jpg cannot be held, error " << GetLastError());
    HWND box = UndoWithYes(session, e2e::kWaitMs);
    REQUIRE(box != nullptr, "the held file did not stop the undo");
    const std::string expected =
        UndoRefusedMessage("c.jpg", "trip0002.jpg", SystemText(ERROR_SHARING_VIOLATION), 3);
    EXPECT(session.MessageBoxText(box) == expected, "message "
                                                        << e2e::Quote(session.MessageBoxText(box))
                                                        << ", not " << e2e::Quote(expected));
    Answer(session, box, IDOK);
    CloseHandle(holder);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "trip000" + std::to_string(i) + ".jpg";
        const std::string content = e2e::ReadWholeFile(folder + "\\" + name);
        EXPECT(content == std::string("photo ") + names[i],
               name << " holds " << e2e::Quote(content));
    }
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 3,
           "result list " << session.ListCount(IDC_RENAMED_LIST));

    PutAStrangerUnderTrip0001(folder);
    box = UndoWithYes(session, e2e::kWaitMs);
    REQUIRE(box != nullptr, "the stranger did not stop the undo");
    EXPECT(session.MessageBoxText(box) == UndoReplacedMessage("trip0001.jpg", 2),
           "message " << e2e::Quote(session.MessageBoxText(box)));
    Answer(session, box, IDOK);
    ExpectTheStrangerLeftAlone(folder);
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 2,
           "result list " << session.ListCount(IDC_RENAMED_LIST));
    EXPECT(session.Text(IDC_RENAMED_COUNT) == "2",
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}

// Another program moves a renamed file away and puts another file under its new name while the
// undo's question is open, after the user chose the undo: the answer Yes leaves the stranger
// alone, for the file is told at the moment it would be renamed back, not when the undo began.
E2E_FLOW(undo_leaves_a_stranger_put_there_while_it_asks) {
    const std::string folder = session.Folder();
    const char* const names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (const char* name : names)
        e2e::MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();
    e2e::Choose(e2e::OpenPicker(session), "\"a.jpg\" \"b.jpg\" \"c.jpg\"");
    e2e::WaitForSelectedCount(session, "3");
    e2e::RunRename(session, "trip", "3");

    HWND question = ChooseUndo(session, Route::SystemMenu, true);
    REQUIRE(question != nullptr, "the undo showed no question");
    PutAStrangerUnderTrip0001(folder);
    Answer(session, question, IDYES);
    HWND box = session.WaitForMessageBox(e2e::kWaitMs);
    REQUIRE(box != nullptr, "the stranger did not stop the undo");
    EXPECT(session.MessageBoxText(box) == UndoReplacedMessage("trip0001.jpg", 2),
           "message " << e2e::Quote(session.MessageBoxText(box)));
    Answer(session, box, IDOK);
    ExpectTheStrangerLeftAlone(folder);
    EXPECT(session.Text(IDC_RENAMED_COUNT) == "2",
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}

namespace {

// Short, so that 10,000 of them, each quoted, fit the picker's name box.
std::string LongRunName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "P%04d.jpg", i);
    return name;
}

// How many of the picked names stand in the folder again: the undo's progress, read from the
// disk, since the program's window answers no message while the undo runs.
int PickedNamesBack(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(e2e::Wide(folder + "\\P*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do
        ++count;
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// What the screen shows in the window's rectangle, as 32-bit pixels, and the picture kept as a
// bitmap file for a person to look at.
std::vector<unsigned> Screenshot(HWND window, const std::string& file) {
    RECT box = {};
    GetWindowRect(window, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::vector<unsigned> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(header);
    fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size() * 4);
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(&fileHeader, sizeof(fileHeader), 1, out);
        std::fwrite(&header, sizeof(header), 1, out);
        std::fwrite(pixels.data(), 4, pixels.size(), out);
        std::fclose(out);
    }
    return pixels;
}

} // namespace

// A long undo keeps showing that it goes on: while 2,000 files get their old names back, the
// program dispatches nothing, yet two screenshots of its progress bar taken a while apart
// differ. Both are kept in the flow's folder (undo-bar-1.bmp, undo-bar-2.bmp).
// ORVANE_E2E_FILES sets another number of files, up to 10,000; Wine's picker looks up each
// typed name by reading the whole folder, so choosing 10,000 takes it minutes, past the flow's
// time limit: give such a run ORVANE_E2E_TIMEOUT too.
E2E_FLOW(a_long_undo_moves_its_bar) {
    const char* countText = std::getenv("ORVANE_E2E_FILES");
    const int count = countText != nullptr ? std::atoi(countText) : 2000;
    REQUIRE(count >= 100 && count <= 10000, "ORVANE_E2E_FILES " << count);
    const std::string folder = session.Folder() + "\\photos";
    e2e::MakeFolder(folder);
    for (int i = 0; i < count; ++i)
        e2e::MakeFile(folder + "\\" + LongRunName(i), "photo " + LongRunName(i));

    constexpr DWORD kLongWaitMs = 1800000;
    session.Start();
    session.SetText(IDC_DIRECTORY, folder);
    std::string typed;
    for (int i = 0; i < count; ++i)
        typed += std::string(typed.empty() ? "" : " ") + "\"" + LongRunName(i) + "\"";
    e2e::Choose(e2e::OpenPicker(session, kLongWaitMs), typed, kLongWaitMs);
    e2e::WaitForSelectedCount(session, std::to_string(count), kLongWaitMs);
    session.SetText(IDC_HEADER, "trip");
    DWORD_PTR ignored = 0;
    REQUIRE(SendMessageTimeoutW(session.Item(IDC_START_CHANGE), BM_CLICK, 0, 0, SMTO_NORMAL,
                                kLongWaitMs, &ignored) != 0,
            "Start Change did not return");
    REQUIRE(session.Text(IDC_RENAMED_COUNT) == std::to_string(count),
            "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));

    HWND question = ChooseUndo(session, Route::SystemMenu, true);
    REQUIRE(question != nullptr, "the undo showed no question");
    Answer(session, question, IDYES);
    const HWND bar = session.Item(IDC_PROGRESS);
    std::vector<unsigned> shots[2];
    const int marks[2] = {count / 5, count / 2};
    for (int shot = 0; shot < 2; ++shot) {
        const bool reached =
            e2e::WaitUntil([&] { return PickedNamesBack(folder) >= marks[shot]; }, kLongWaitMs);
        REQUIRE(reached, "the undo did not reach " << marks[shot] << " files");
        shots[shot] =
            Screenshot(bar, session.Folder() + "\\undo-bar-" + std::to_string(shot + 1) + ".bmp");
    }
    EXPECT(shots[0] != shots[1],
           "the bar looked the same with " << marks[0] << " and " << marks[1] << " files back");

    const bool done = e2e::WaitUntil([&] { return PickedNamesBack(folder) == count; }, kLongWaitMs);
    REQUIRE(done, "the undo did not finish: " << PickedNamesBack(folder) << " files back");
    const bool idle =
        e2e::WaitUntil([&] { return session.ListCount(IDC_RENAMED_LIST) == 0; }, kLongWaitMs);
    EXPECT(idle, "result list " << session.ListCount(IDC_RENAMED_LIST));
    EXPECT(session.Text(IDC_RENAMED_COUNT).empty(),
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    for (int i : {0, count / 2, count - 1}) {
        const std::string content = e2e::ReadWholeFile(folder + "\\" + LongRunName(i));
        EXPECT(content == "photo " + LongRunName(i), LongRunName(i)
                                                         << " holds " << e2e::Quote(content));
    }

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}
