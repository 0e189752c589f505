// Choosing files through the system's real picker (Wine's Common Item Dialog): names typed
// into its file-name box land sorted in the selection list, the working folder and counts
// follow, and a rename run works on the choice.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using testsupport::FailureMessage;

E2E_FLOW(browse_three_files_then_rename) {
    const std::string folder = session.Folder();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        e2e::MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();

    HWND picker = e2e::OpenPicker(session);
    // The user's filter comes first and is in force, then the fixed list.
    if (HWND types = e2e::ExpectFilterInForce(picker, "*.jpg;*jpeg;*.jpe")) {
        EXPECT(SendMessageW(types, CB_GETCOUNT, 0, 0) == 10,
               "types " << SendMessageW(types, CB_GETCOUNT, 0, 0));
        EXPECT(e2e::ComboEntry(types, 1).find("画像(*.jpg,*.jpeg,*.jpe)") != std::string::npos,
               "second type " << e2e::Quote(e2e::ComboEntry(types, 1)));
    }
    e2e::Choose(picker, "\"c.jpg\" \"a.jpg\" \"b.jpg\"");
    e2e::WaitForSelectedCount(session, "3");

    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT((entries == std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}),
           "entries " << e2e::Join(entries));
    EXPECT(session.Text(IDC_DIRECTORY) == folder, "working folder "
                                                      << e2e::Quote(session.Text(IDC_DIRECTORY))
                                                      << ", expected " << e2e::Quote(folder));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    session.SetText(IDC_HEADER, "trip");
    session.PostClick(IDC_START_CHANGE);
    const bool renamed = e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; },
                                        e2e::kPickerTimeoutMs);
    REQUIRE(renamed, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    const struct {
        const char* name;
        const char* content;
    } expected[] = {{"trip0000.jpg", "photo a.jpg"},
                    {"trip0001.jpg", "photo b.jpg"},
                    {"trip0002.jpg", "photo c.jpg"}};
    for (const auto& file : expected) {
        const std::string content = e2e::ReadWholeFile(folder + "\\" + file.name);
        EXPECT(content == file.content, file.name << " holds " << e2e::Quote(content));
    }
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT(!e2e::Exists(folder + "\\" + name), name << " is still there");

    // The same choice again: its first file is gone, the run stops at once and says so.
    session.PostClick(IDC_START_CHANGE);
    HWND box = session.WaitForMessageBox(e2e::kPickerTimeoutMs);
    REQUIRE(box != nullptr, "no failure message");
    const std::string message = session.MessageBoxText(box);
    EXPECT(message == FailureMessage("trip0000.jpg"), "message " << e2e::Quote(message));
    session.DismissMessageBox(box);
    EXPECT(session.Text(IDC_RENAMED_COUNT) == "3",
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    for (const auto& file : expected)
        EXPECT(e2e::ReadWholeFile(folder + "\\" + file.name) == file.content,
               file.name << " changed");

    session.Post(session.Dialog(), WM_CLOSE);
}

// "ソ" (0x83 0x5C) and "表" (0x95 0x5C) end in the byte of "\": names and folders holding
// them stay whole.
E2E_FLOW(browse_double_byte_names) {
    const std::string folder = session.Folder();
    const std::string sub = folder + "\\表";
    e2e::MakeFolder(sub);
    e2e::MakeFile(sub + "\\ソ.jpg", "photo one");
    e2e::MakeFile(folder + "\\ソ.jpg", "photo two");
    e2e::MakeFile(folder + "\\a表", "photo three");
    session.Start();

    // One file by its full path: the working folder is its folder with a trailing "\".
    e2e::Choose(e2e::OpenPicker(session), sub + "\\ソ.jpg");
    e2e::WaitForSelectedCount(session, "1");
    EXPECT(session.Text(IDC_DIRECTORY) == sub + "\\",
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)) << ", expected "
                             << e2e::Quote(sub + "\\"));
    std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{"ソ.jpg"}, "entries " << e2e::Join(entries));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    // Two in the working folder, one of them ending in a second byte 0x5C.
    session.SetText(IDC_DIRECTORY, folder);
    e2e::Choose(e2e::OpenPicker(session), "\"ソ.jpg\" \"a表\"");
    e2e::WaitForSelectedCount(session, "2");
    EXPECT(session.Text(IDC_DIRECTORY) == folder,
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries.size() == 2 && std::count(entries.begin(), entries.end(), "ソ.jpg") == 1 &&
               std::count(entries.begin(), entries.end(), "a表") == 1,
           "entries " << e2e::Join(entries));
    EXPECT(session.Text(IDC_EXT_NAME) == "*a表",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    session.Post(session.Dialog(), WM_CLOSE);
}

// A measurement, not a ctest test (under Wine it takes minutes): how long a choice of many
// typed names takes from the picker's OK to the filled list. Run it by hand, in one line:
//   ORVANE_E2E_NAMES=10000 tests/e2e/run_e2e.sh BUILD/wineprefix BUILD/tests/e2e/driver.exe
//       measure_browse_many_names BUILD/orvane.exe /tmp/orvane-many
// ORVANE_E2E_REAL_FILES=1 makes the files first; Wine's picker then lists them all. Raise
// ORVANE_E2E_TIMEOUT (seconds) for large counts.
E2E_TOOL(measure_browse_many_names) {
    const char* countText = std::getenv("ORVANE_E2E_NAMES");
    const int count = countText != nullptr ? std::atoi(countText) : 10000;
    const bool realFiles = std::getenv("ORVANE_E2E_REAL_FILES") != nullptr;
    const std::string folder = session.Folder();
    std::string typed;
    const DWORD making = GetTickCount();
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "P%07d.jpg", i);
        if (realFiles)
            e2e::MakeFile(folder + "\\" + name, name);
        typed += std::string(typed.empty() ? "" : " ") + "\"" + name + "\"";
    }
    e2e::Note(std::to_string(count) +
              (realFiles ? " files made in " : " names of no file, typed in ") +
              std::to_string(GetTickCount() - making) + " ms");
    constexpr DWORD kLongWaitMs = 3600000;
    session.Start();
    const DWORD pressed = GetTickCount();
    HWND picker = e2e::OpenPicker(session, kLongWaitMs);
    const DWORD shown = GetTickCount();
    e2e::Note("picker shown after " + std::to_string(shown - pressed) + " ms");
    e2e::Choose(picker, typed, kLongWaitMs);
    const DWORD closed = GetTickCount();
    e2e::Note("after its OK, the picker was gone in " + std::to_string(closed - shown) + " ms");
    e2e::WaitForSelectedCount(session, std::to_string(count), kLongWaitMs);
    const DWORD listed = GetTickCount();
    e2e::Note("the list was filled " + std::to_string(listed - shown) + " ms after the OK (" +
              std::to_string(listed - closed) + " ms after the picker was gone)");
    EXPECT(session.ListCount(IDC_SELECTED_LIST) == count,
           "entries " << session.ListCount(IDC_SELECTED_LIST));
    session.Post(session.Dialog(), WM_CLOSE);
}
