// Files dropped on the window from outside, as a file manager drops them: the Linux side
// (outside/x11_requests.sh) drags them onto the real window over XDND on the flow's display,
// and Wine hands the drop to the dialog as WM_DROPFILES. The driver asks for each drop with a
// request file in the working folder and waits for the answer, then reads what the window
// shows: the working folder (1000), the selection list (1008) and the selected count (1011).
#include "files.h"
#include "harness.h"
#include "outside.h"
#include "picker.h"

#include "resource.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::AskOutside;
using e2e::Drop;
using e2e::Files;
using e2e::Show;
using e2e::WideFolderFiles;

// Everything the dialog's controls show: each control's text and check state, and each
// list's entries.
std::vector<std::string> Shown(e2e::Session& session) {
    std::vector<std::string> shown;
    for (HWND child = GetWindow(session.Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        shown.push_back(std::to_string(id) + " " + session.Text(child) + " " +
                        std::to_string(SendMessageW(child, BM_GETCHECK, 0, 0)));
    }
    for (int list : {IDC_SELECTED_LIST, IDC_RENAMED_LIST})
        for (const std::string& entry : session.ListEntries(list))
            shown.push_back(std::to_string(list) + ": " + entry);
    return shown;
}

std::vector<std::string> Sorted(std::vector<std::string> entries) {
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

// Two files of one folder, one with a Japanese name, are dropped beside twins that were not:
// the list holds the two, the folder is written as Browse writes it, and Start Change renames
// exactly the dropped files. Files of two folders are refused whole with the message and change
// no control; a folder in a drop is left out and counted.
E2E_FLOW(drop_files_from_outside) {
    const std::string photos = session.Folder() + "\\写真";
    const std::string other = session.Folder() + "\\別";
    e2e::MakeFolder(photos);
    e2e::MakeFolder(other);
    e2e::MakeFolder(other + "\\中");
    // Names as the system spells them (code page 932), with distinct contents.
    const std::vector<std::pair<std::string, std::string>> photoFiles = {
        {"表.jpg", "photo hyou"},
        {"b.jpg", "photo b"},
        {"a.jpg", "twin a, not dropped"},
        {"表示.jpg", "twin hyouji, not dropped"}};
    const Files otherBefore = {{"b.jpg", "other b"}, {"c.png", "other c"}};
    Files photosBefore;
    for (const auto& [name, content] : photoFiles) {
        e2e::MakeFile(photos + "\\" + name, content);
        photosBefore[e2e::Utf8(name)] = content;
    }
    for (const auto& [name, content] : otherBefore)
        e2e::MakeFile(other + "\\" + name, content);
    e2e::MakeFile(other + "\\中\\d.jpg", "inner d");
    const std::wstring widePhotos = e2e::Wide(photos);
    const std::wstring wideOther = e2e::Wide(other);
    REQUIRE(WideFolderFiles(widePhotos) == photosBefore,
            "made " << Show(WideFolderFiles(widePhotos)));
    session.Start();

    // Two files of one folder, on the selection list: chosen, the folder without its final
    // separator, the twins beside them left alone.
    REQUIRE(Drop(session, {"写真\\表.jpg", "写真\\b.jpg"}, IDC_SELECTED_LIST) == "accepted",
            "the window refused the drop");
    e2e::WaitForSelectedCount(session, "2");
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(Sorted(entries) == (std::vector<std::string>{"b.jpg", "表.jpg"}),
           "entries " << e2e::Join(entries));
    EXPECT(session.Text(IDC_DIRECTORY) == photos, "working folder "
                                                      << e2e::Quote(session.Text(IDC_DIRECTORY))
                                                      << ", expected " << e2e::Quote(photos));
    EXPECT(session.Text(IDC_SELECTED_COUNT) == "2",
           "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT)));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a box after the drop");
    EXPECT(AskOutside(session, {"screenshot after-drop"}) == "taken", "no screenshot");

    // Files of two folders, none of them listed now (a drop taken in part or whole would show):
    // the drop reaches the program, which refuses it whole with the message, and no control
    // changes.
    const std::vector<std::string> before = Shown(session);
    EXPECT(Drop(session, {"別\\c.png", "写真\\表示.jpg"}, IDC_RENAMED_LIST) == "accepted",
           "the window refused the drop of two folders' files");
    const std::string severalFolders = e2e::TakeMessage(session);
    EXPECT(severalFolders == "選択されたファイルが複数のフォルダにまたがっています。\n"
                             "ファイルは 1 つのフォルダの中から選択してください。",
           "message " << e2e::Quote(severalFolders));
    const std::vector<std::string> after = Shown(session);
    EXPECT(after == before,
           "the controls were " << e2e::Join(before) << "; now " << e2e::Join(after));

    // Start Change renames the two dropped files, in the list's order, and nothing else.
    e2e::RunRename(session, "旅", "2");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");
    Files renamed = photosBefore;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = e2e::Utf8(entries[i]);
        renamed[e2e::Utf8("旅000" + std::to_string(i) + ".jpg")] = photosBefore.at(name);
        renamed.erase(name);
    }
    EXPECT(WideFolderFiles(widePhotos) == renamed,
           "after the run " << Show(WideFolderFiles(widePhotos)));
    EXPECT(WideFolderFiles(wideOther) == otherBefore,
           "the other folder " << Show(WideFolderFiles(wideOther)));

    // A folder among the files: left out and counted; the one file is chosen, its folder
    // written with its final separator, as Browse writes it for one file.
    EXPECT(Drop(session, {"別\\中", "別\\c.png"}, IDC_SELECTED_LIST) == "accepted",
           "the window refused the drop with a folder");
    const std::string leftOut = e2e::TakeMessage(session);
    EXPECT(leftOut == "選択されたファイルのうち 1 個は、一覧に加えませんでした。\n"
                      "フォルダ、または通常のファイルではありません: 1 個",
           "message " << e2e::Quote(leftOut));
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == std::vector<std::string>{"c.png"},
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    EXPECT(session.Text(IDC_DIRECTORY) == other + "\\",
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)) << ", expected "
                             << e2e::Quote(other + "\\"));
    EXPECT(session.Text(IDC_SELECTED_COUNT) == "1",
           "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT)));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.png",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));
    EXPECT(WideFolderFiles(wideOther) == otherBefore,
           "the other folder " << Show(WideFolderFiles(wideOther)));
    EXPECT(WideFolderFiles(wideOther + L"\\中") == (Files{{"d.jpg", "inner d"}}),
           "中 " << Show(WideFolderFiles(wideOther + L"\\中")));
    EXPECT(WideFolderFiles(widePhotos) == renamed,
           "the renamed folder " << Show(WideFolderFiles(widePhotos)));
    session.Post(session.Dialog(), WM_CLOSE);
}
