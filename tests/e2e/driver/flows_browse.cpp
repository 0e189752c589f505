// Choosing files through the system's real picker (Wine's Common Item Dialog): names typed
// into its file-name box land sorted in the selection list, the working folder and counts
// follow, and a rename run works on the choice.
#include "harness.h"

#include "resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kPickerTimeoutMs = 20000;
// The picker's file-name box and its file-type list.
constexpr int kPickerFileName = 0x480;
constexpr int kPickerFileTypes = 0x470;

const char kPickerTitle[] = "変換処理ファイルの選択";

void MakeFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE,
            "cannot make " << e2e::Quote(path) << ", error " << GetLastError());
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    REQUIRE(written == content.size(), "cannot write " << e2e::Quote(path));
}

std::string ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string content(4096, '\0');
    DWORD read = 0;
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    content.resize(read);
    return content;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ChildSearch*>(context);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The control of the id anywhere below the window: the picker nests some of its boxes.
HWND Descendant(HWND window, int id) {
    ChildSearch search = {id, nullptr};
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Presses Browse and waits for the picker's window.
HWND OpenPicker(e2e::Session& session, DWORD timeoutMs = kPickerTimeoutMs) {
    session.PostClick(IDC_BROWSE);
    HWND picker = session.WaitForMessageBox(timeoutMs);
    REQUIRE(picker != nullptr, "no picker was shown");
    REQUIRE(session.Text(picker) == kPickerTitle,
            "picker titled " << e2e::Quote(session.Text(picker)));
    REQUIRE(Descendant(picker, kPickerFileName) != nullptr,
            "the picker has no file-name box 0x480");
    return picker;
}

// Types the text into the picker's file-name box and confirms, as the user does; waits
// until the picker has gone.
void Choose(HWND picker, const std::string& typed, DWORD timeoutMs = kPickerTimeoutMs) {
    HWND edit = Descendant(picker, kPickerFileName);
    const std::wstring wide = e2e::Wide(typed);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool closed =
        e2e::WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, timeoutMs);
    REQUIRE(closed, "the picker is still open after confirming " << e2e::Quote(typed));
}

// Waits until the selected count shows the text; Browse sets it once the list is done.
void WaitForSelectedCount(e2e::Session& session, const std::string& count,
                          DWORD timeoutMs = kPickerTimeoutMs) {
    const bool shown =
        e2e::WaitUntil([&] { return session.Text(IDC_SELECTED_COUNT) == count; }, timeoutMs);
    REQUIRE(shown, "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT))
                                     << ", expected " << count);
}

std::string ComboEntry(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return std::string();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return e2e::Narrow(text);
}

std::string FailureMessage(const std::string& newName) {
    return newName +
           " と同じ名前のファイルが存在するか、\n"
           "元ファイルがみつかりません。\n"
           "処理を中止しました。\n"
           "\n"
           "リネームされたファイルリストの中にある\n" +
           newName +
           " は、作成されていません。\n"
           "\n"
           "プログレシブバーが途中で止まっていますが\n"
           "このまま、ヘッダを再度指定するか、「ＯＫ］\n"
           "ボタンを押して終了してください。\n";
}

std::string Join(const std::vector<std::string>& entries) {
    std::string joined;
    for (const std::string& entry : entries)
        joined += (joined.empty() ? "" : ", ") + e2e::Quote(entry);
    return joined;
}

} // namespace

E2E_FLOW(browse_three_files_then_rename) {
    const std::string folder = session.Folder();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();

    HWND picker = OpenPicker(session);
    // The user's filter comes first and is in force, then the fixed list.
    if (HWND types = Descendant(picker, kPickerFileTypes)) {
        EXPECT(SendMessageW(types, CB_GETCOUNT, 0, 0) == 10,
               "types " << SendMessageW(types, CB_GETCOUNT, 0, 0));
        EXPECT(SendMessageW(types, CB_GETCURSEL, 0, 0) == 0,
               "type in force " << SendMessageW(types, CB_GETCURSEL, 0, 0));
        EXPECT(ComboEntry(types, 0).find("*.jpg;*jpeg;*.jpe") != std::string::npos,
               "first type " << e2e::Quote(ComboEntry(types, 0)));
        EXPECT(ComboEntry(types, 1).find("画像(*.jpg,*.jpeg,*.jpe)") != std::string::npos,
               "second type " << e2e::Quote(ComboEntry(types, 1)));
    } else {
        EXPECT(false, "the picker has no file-type list 0x470");
    }
    Choose(picker, "\"c.jpg\" \"a.jpg\" \"b.jpg\"");
    WaitForSelectedCount(session, "3");

    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT((entries == std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}),
           "entries " << Join(entries));
    EXPECT(session.Text(IDC_DIRECTORY) == folder, "working folder "
                                                      << e2e::Quote(session.Text(IDC_DIRECTORY))
                                                      << ", expected " << e2e::Quote(folder));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    session.SetText(IDC_HEADER, "trip");
    session.PostClick(IDC_START_CHANGE);
    const bool renamed =
        e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; }, kPickerTimeoutMs);
    REQUIRE(renamed, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    const struct {
        const char* name;
        const char* content;
    } expected[] = {{"trip0000.jpg", "photo a.jpg"},
                    {"trip0001.jpg", "photo b.jpg"},
                    {"trip0002.jpg", "photo c.jpg"}};
    for (const auto& file : expected) {
        const std::string content = ReadWholeFile(folder + "\\" + file.name);
        EXPECT(content == file.content, file.name << " holds " << e2e::Quote(content));
    }
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT(!Exists(folder + "\\" + name), name << " is still there");

    // The same choice again: its first file is gone, the run stops at once and says so.
    session.PostClick(IDC_START_CHANGE);
    HWND box = session.WaitForMessageBox(kPickerTimeoutMs);
    REQUIRE(box != nullptr, "no failure message");
    const std::string message = session.MessageBoxText(box);
    EXPECT(message == FailureMessage("trip0000.jpg"), "message " << e2e::Quote(message));
    session.DismissMessageBox(box);
    e2e::WaitUntil([&] { return !IsWindow(box); }, kPickerTimeoutMs);
    EXPECT(session.Text(IDC_RENAMED_COUNT) == "3",
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    for (const auto& file : expected)
        EXPECT(ReadWholeFile(folder + "\\" + file.name) == file.content, file.name << " changed");

    session.Post(session.Dialog(), WM_CLOSE);
}

// "ソ" (0x83 0x5C) and "表" (0x95 0x5C) end in the byte of "\": names and folders holding
// them stay whole.
E2E_FLOW(browse_double_byte_names) {
    const std::string folder = session.Folder();
    const std::string sub = folder + "\\表";
    REQUIRE(CreateDirectoryA(sub.c_str(), nullptr), "cannot make " << e2e::Quote(sub));
    MakeFile(sub + "\\ソ.jpg", "photo one");
    MakeFile(folder + "\\ソ.jpg", "photo two");
    MakeFile(folder + "\\a表", "photo three");
    session.Start();

    // One file by its full path: the working folder is its folder with a trailing "\".
    Choose(OpenPicker(session), sub + "\\ソ.jpg");
    WaitForSelectedCount(session, "1");
    EXPECT(session.Text(IDC_DIRECTORY) == sub + "\\",
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)) << ", expected "
                             << e2e::Quote(sub + "\\"));
    std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{"ソ.jpg"}, "entries " << Join(entries));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    // Two in the working folder, one of them ending in a second byte 0x5C.
    session.SetText(IDC_DIRECTORY, folder);
    Choose(OpenPicker(session), "\"ソ.jpg\" \"a表\"");
    WaitForSelectedCount(session, "2");
    EXPECT(session.Text(IDC_DIRECTORY) == folder,
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries.size() == 2 && std::count(entries.begin(), entries.end(), "ソ.jpg") == 1 &&
               std::count(entries.begin(), entries.end(), "a表") == 1,
           "entries " << Join(entries));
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
            MakeFile(folder + "\\" + name, name);
        typed += std::string(typed.empty() ? "" : " ") + "\"" + name + "\"";
    }
    e2e::Note(std::to_string(count) +
              (realFiles ? " files made in " : " names of no file, typed in ") +
              std::to_string(GetTickCount() - making) + " ms");
    constexpr DWORD kLongWaitMs = 3600000;
    session.Start();
    const DWORD pressed = GetTickCount();
    HWND picker = OpenPicker(session, kLongWaitMs);
    const DWORD shown = GetTickCount();
    e2e::Note("picker shown after " + std::to_string(shown - pressed) + " ms");
    Choose(picker, typed, kLongWaitMs);
    const DWORD closed = GetTickCount();
    e2e::Note("after its OK, the picker was gone in " + std::to_string(closed - shown) + " ms");
    WaitForSelectedCount(session, std::to_string(count), kLongWaitMs);
    const DWORD listed = GetTickCount();
    e2e::Note("the list was filled " + std::to_string(listed - shown) + " ms after the OK (" +
              std::to_string(listed - closed) + " ms after the picker was gone)");
    EXPECT(session.ListCount(IDC_SELECTED_LIST) == count,
           "entries " << session.ListCount(IDC_SELECTED_LIST));
    session.Post(session.Dialog(), WM_CLOSE);
}
