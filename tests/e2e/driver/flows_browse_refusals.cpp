// Choices in the real picker that would make a run reach a file nobody picked: files of two
// folders, a path the picker cuts short, names ending in a dot or a space, a path that is
// exactly the limit. Each picked file has a twin or a look-alike beside it, so that a wrong
// rename would show; afterwards every file has its name and its content, or the name the
// run gave it.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "resource.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using e2e::Files;
using e2e::Show;

const char kSeveralFolders[] = "選択されたファイルが複数のフォルダにまたがっています。\n"
                               "ファイルは 1 つのフォルダの中から選択してください。";

std::string LeftOutMessage(int total, const std::string& line) {
    return "選択されたファイルのうち " + std::to_string(total) +
           " 個は、一覧に加えませんでした。\n" + line;
}

// A path longer than MAX_PATH - 1 is reached through the "\\?\" form, which the system takes
// as written.
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + e2e::Wide(path); }

void MakeLongFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE,
            "cannot make " << e2e::Quote(path) << ", error " << GetLastError());
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    REQUIRE(written == content.size(), "cannot write " << e2e::Quote(path));
}

std::string ReadLongFile(const std::string& path) {
    return e2e::ReadAndClose(CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Every file of the folder, read through the long form so that no name is reshaped.
Files FolderFiles(const std::string& folder) {
    Files files;
    for (const std::string& name : e2e::FolderEntries(folder)) {
        if (!e2e::IsFolder(folder + "\\" + name))
            files[name] = ReadLongFile(folder + "\\" + name);
    }
    return files;
}

// Waits for the program's message box after the picker has gone, expects its text and
// dismisses it.
void ExpectMessage(e2e::Session& session, const std::string& text) {
    HWND box = nullptr;
    const bool shown = e2e::WaitUntil(
        [&] {
            box = session.WaitForMessageBox(100);
            return box != nullptr && IsWindowVisible(box) && session.Text(box) != e2e::kPickerTitle;
        },
        e2e::kPickerTimeoutMs);
    REQUIRE(shown, "no message box after the choice; selected count "
                       << e2e::Quote(session.Text(IDC_SELECTED_COUNT)) << ", entries "
                       << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    const std::string message = session.MessageBoxText(box);
    EXPECT(message == text, "message " << e2e::Quote(message) << ", expected " << e2e::Quote(text));
    session.DismissMessageBox(box);
}

} // namespace

// "sub\inner.jpg" "a.jpg" typed in the picker are files of two folders; sub\a.jpg is the file
// that joining every name to the first folder would rename. The choice is refused, and the
// earlier choice stays: its run renames that file alone.
E2E_FLOW_EVERY_LOCALE(browse_refuses_two_folders) {
    const std::string folder = session.Folder();
    const std::string sub = folder + "\\sub";
    e2e::MakeFolder(sub);
    e2e::MakeFile(folder + "\\a.jpg", "top a");
    e2e::MakeFile(folder + "\\b.jpg", "top b");
    e2e::MakeFile(sub + "\\inner.jpg", "sub inner");
    e2e::MakeFile(sub + "\\a.jpg", "sub a");
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), "b.jpg");
    e2e::WaitForSelectedCount(session, "1");
    const std::string workingFolder = session.Text(IDC_DIRECTORY);
    const std::string extension = session.Text(IDC_EXT_NAME);

    e2e::Choose(e2e::OpenPicker(session), "\"sub\\inner.jpg\" \"a.jpg\"");
    ExpectMessage(session, kSeveralFolders);
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{"b.jpg"}, "entries " << e2e::Join(entries));
    EXPECT(session.Text(IDC_DIRECTORY) == workingFolder,
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    EXPECT(session.Text(IDC_SELECTED_COUNT) == "1",
           "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT)));
    EXPECT(session.Text(IDC_EXT_NAME) == extension,
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    e2e::RunRename(session, "n", "1");
    const Files top = FolderFiles(folder);
    EXPECT((top == Files{{"a.jpg", "top a"}, {"n0000.jpg", "top b"}}), "folder " << Show(top));
    const Files inner = FolderFiles(sub);
    EXPECT((inner == Files{{"a.jpg", "sub a"}, {"inner.jpg", "sub inner"}}), "sub " << Show(inner));
    session.Post(session.Dialog(), WM_CLOSE);
}

// A name whose path is 260 bytes beside its twin of 259, which is what the picker cuts the
// path to: the cut path is left out and counted, the other file of the choice is renamed.
E2E_FLOW(browse_cut_path_beside_its_twin) {
    const std::string folder = session.Folder();
    const size_t nameBytes = 260 - folder.size() - 1;
    REQUIRE(nameBytes > 8 && nameBytes <= 255, "working folder of " << folder.size() << " bytes");
    const std::string name = std::string(nameBytes - 4, 'k') + ".jpg";
    const std::string twin = name.substr(0, name.size() - 1);
    MakeLongFile(folder + "\\" + name, "the long one");
    e2e::MakeFile(folder + "\\" + twin, "its twin");
    e2e::MakeFile(folder + "\\b.jpg", "photo b");
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), "\"" + name + "\" \"b.jpg\"");
    ExpectMessage(
        session,
        LeftOutMessage(1,
                       "ファイル選択画面から返されたパスが途中で切れているおそれがあります: 1 個"));
    e2e::WaitForSelectedCount(session, "1");
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{"b.jpg"}, "entries " << e2e::Join(entries));

    e2e::RunRename(session, "n", "1");
    const Files files = FolderFiles(folder);
    EXPECT((files == Files{{name, "the long one"}, {twin, "its twin"}, {"n0000.jpg", "photo b"}}),
           "folder " << Show(files));
    session.Post(session.Dialog(), WM_CLOSE);
}

// t.jpg. and "s.jpg " are made from the Linux side (setup/browse_final_dot_or_space.sh) beside
// t.jpg and s.jpg, which Win32 would reach by their names: they are left out and counted.
E2E_FLOW_EVERY_LOCALE(browse_final_dot_or_space) {
    const std::string folder = session.Folder();
    e2e::MakeFile(folder + "\\t.jpg", "photo t");
    e2e::MakeFile(folder + "\\s.jpg", "photo s");
    e2e::MakeFile(folder + "\\u.jpg", "photo u");
    const Files before = FolderFiles(folder);
    REQUIRE(before.size() == 5, "the look-alikes were not made: " << Show(before));
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), "\"t.jpg.\" \"s.jpg \" \"u.jpg\"");
    ExpectMessage(session,
                  LeftOutMessage(2, "名前の最後が「.」または空白のため、このシステムでは別の"
                                    "ファイルを指します: 2 個"));
    e2e::WaitForSelectedCount(session, "1");
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{"u.jpg"}, "entries " << e2e::Join(entries));

    e2e::RunRename(session, "n", "1");
    Files expected = before;
    expected.erase("u.jpg");
    expected["n0000.jpg"] = "photo u";
    const Files after = FolderFiles(folder);
    EXPECT(after == expected, "folder " << Show(after) << ", expected " << Show(expected));
    EXPECT(after.at("t.jpg") == "photo t" && after.at("s.jpg") == "photo s", Show(after));
    session.Post(session.Dialog(), WM_CLOSE);
}

// One file whose folder and name make exactly 259 bytes, beside a twin one byte shorter: the
// picker may have cut such a path, and the run would put a second separator after the
// folder's text, which ends in one, so it is left out with the message rather than listed
// and failing. One byte shorter still, the run's path is 259 bytes: listed and renamed.
E2E_FLOW(browse_single_path_of_the_limit) {
    const std::string folder = session.Folder();
    REQUIRE(folder.size() + 1 + 12 < 258 && folder.size() + 1 + 255 > 259,
            "working folder of " << folder.size() << " bytes");
    const std::string name = std::string(259 - folder.size() - 1 - 4, 'm') + ".jpg";
    const std::string twin = name.substr(0, name.size() - 1);
    const std::string shorter = std::string(258 - folder.size() - 1 - 4, 'p') + ".jpg";
    const std::string shorterTwin = shorter.substr(0, shorter.size() - 1);
    e2e::MakeFile(folder + "\\" + name, "the long one");
    e2e::MakeFile(folder + "\\" + twin, "its twin");
    e2e::MakeFile(folder + "\\" + shorter, "the shorter one");
    e2e::MakeFile(folder + "\\" + shorterTwin, "the shorter one's twin");
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), name);
    ExpectMessage(session, LeftOutMessage(1, "ファイル選択画面から返されたパスが途中で切れている"
                                             "おそれがあります: 1 個"));
    EXPECT(session.ListCount(IDC_SELECTED_LIST) == 0,
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));

    e2e::Choose(e2e::OpenPicker(session), shorter);
    e2e::WaitForSelectedCount(session, "1");
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>{shorter}, "entries " << e2e::Join(entries));
    e2e::RunRename(session, "n", "1");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");

    const Files files = FolderFiles(folder);
    EXPECT((files == Files{{name, "the long one"},
                           {twin, "its twin"},
                           {"n0000.jpg", "the shorter one"},
                           {shorterTwin, "the shorter one's twin"}}),
           "folder " << Show(files));
    session.Post(session.Dialog(), WM_CLOSE);
}
