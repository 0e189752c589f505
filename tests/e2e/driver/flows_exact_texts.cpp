// Texts that code page 932 has no exact form for, typed or pasted as a user would: a folder
// "café" beside "cafe", a header with "¥", and a pasted list longer than the picker's name box.
// Each time a look-alike (cafe, "\", a cut name) names files nobody chose; the program refuses
// or leaves it out, and those files keep their names and contents.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using e2e::Files;
using e2e::Show;
using e2e::TakeMessage;
using e2e::WideFolderFiles;

// Text the driver types in UTF-16, as a user's keyboard gives it: the flows' look-alike
// characters have no code page 932 form, so SetText cannot carry them.
void SetWideText(e2e::Session& session, int id, const std::wstring& text) {
    SendMessageW(session.Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The names whose files differ between the two listings, with what each holds.
std::string Differing(const Files& got, const Files& expected) {
    std::vector<std::string> shown;
    for (const auto& [name, content] : got) {
        auto other = expected.find(name);
        if (other == expected.end() || other->second != content)
            shown.push_back(name + " = " + content);
    }
    for (const auto& [name, content] : expected) {
        if (got.count(name) == 0)
            shown.push_back(name + " missing, expected " + content);
    }
    return e2e::Join(shown);
}

// What a refused run must leave as it found it: the result list, the renamed count and the
// progress bar (range and position).
struct RunState {
    std::vector<std::string> results;
    std::string count;
    LRESULT barHigh;
    LRESULT barPos;

    static RunState Of(const e2e::Session& session) {
        HWND bar = session.Item(IDC_PROGRESS);
        return {session.ListEntries(IDC_RENAMED_LIST), session.Text(IDC_RENAMED_COUNT),
                SendMessageW(bar, PBM_GETRANGE, FALSE, 0), SendMessageW(bar, PBM_GETPOS, 0, 0)};
    }
    bool operator==(const RunState& other) const {
        return results == other.results && count == other.count && barHigh == other.barHigh &&
               barPos == other.barPos;
    }
};

std::ostream& operator<<(std::ostream& out, const RunState& state) {
    return out << "results " << e2e::Join(state.results) << ", count " << e2e::Quote(state.count)
               << ", bar " << state.barPos << " of " << state.barHigh;
}

// Clicks Start Change and expects the run to be refused with the message naming the field:
// nothing of the run's state has changed.
void ExpectRefused(e2e::Session& session, const char* label) {
    const RunState before = RunState::Of(session);
    session.PostClick(IDC_START_CHANGE);
    const std::string message = TakeMessage(session);
    const std::string expected = testsupport::UnrepresentableTextMessage(label);
    EXPECT(message == expected,
           "message " << e2e::Quote(message) << ", expected " << e2e::Quote(expected));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a second message box");
    const RunState after = RunState::Of(session);
    EXPECT(after == before, "after the refusal " << after << "; before " << before);
}

} // namespace

// pick\a.jpg and pick\b.jpg are chosen, then "…\café" is typed into the working folder beside
// cafe\, whose files have the same names: read as code page 932 it would be cafe. The run is
// refused; every file of the three folders keeps its name and content. With the working
// folder typed back, the run renames the chosen files.
E2E_FLOW_EVERY_LOCALE(start_change_refuses_a_folder_the_code_page_cannot_hold) {
    const std::string folder = session.Folder();
    const std::wstring wideFolder = e2e::Wide(folder);
    const std::wstring cafeAcute = wideFolder + L"\\caf\u00e9";
    e2e::MakeFolder(folder + "\\pick");
    e2e::MakeFolder(folder + "\\cafe");
    e2e::MakeWideFolder(cafeAcute);
    for (const char* name : {"a.jpg", "b.jpg"}) {
        e2e::MakeFile(folder + "\\pick\\" + name, std::string("picked ") + name);
        e2e::MakeFile(folder + "\\cafe\\" + name, std::string("cafe ") + name);
        e2e::MakeWideFile(cafeAcute + L"\\" + e2e::Wide(name), std::string("cafe acute ") + name);
    }
    const Files pick = WideFolderFiles(wideFolder + L"\\pick");
    const Files cafe = WideFolderFiles(wideFolder + L"\\cafe");
    const Files acute = WideFolderFiles(cafeAcute);
    REQUIRE(pick.size() == 2 && cafe.size() == 2 && acute.size() == 2,
            Show(pick) << "; " << Show(cafe) << "; " << Show(acute));
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), "\"pick\\a.jpg\" \"pick\\b.jpg\"");
    e2e::WaitForSelectedCount(session, "2");
    const std::string pickFolder = session.Text(IDC_DIRECTORY);
    EXPECT(pickFolder == folder + "\\pick", "working folder " << e2e::Quote(pickFolder));

    SetWideText(session, IDC_DIRECTORY, cafeAcute);
    session.SetText(IDC_HEADER, "n");
    ExpectRefused(session, testsupport::kDirectoryLabel);
    EXPECT(WideFolderFiles(wideFolder + L"\\pick") == pick,
           "pick " << Show(WideFolderFiles(wideFolder + L"\\pick")));
    EXPECT(WideFolderFiles(wideFolder + L"\\cafe") == cafe,
           "cafe " << Show(WideFolderFiles(wideFolder + L"\\cafe")));
    EXPECT(WideFolderFiles(cafeAcute) == acute, "cafe-acute " << Show(WideFolderFiles(cafeAcute)));
    EXPECT(session.ListCount(IDC_SELECTED_LIST) == 2,
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));

    session.SetText(IDC_DIRECTORY, pickFolder);
    e2e::RunRename(session, "n", "2");
    EXPECT((WideFolderFiles(wideFolder + L"\\pick") ==
            Files{{"n0000.jpg", "picked a.jpg"}, {"n0001.jpg", "picked b.jpg"}}),
           "pick " << Show(WideFolderFiles(wideFolder + L"\\pick")));
    EXPECT(WideFolderFiles(wideFolder + L"\\cafe") == cafe,
           "cafe " << Show(WideFolderFiles(wideFolder + L"\\cafe")));
    EXPECT(WideFolderFiles(cafeAcute) == acute, "cafe-acute " << Show(WideFolderFiles(cafeAcute)));
    session.Post(session.Dialog(), WM_CLOSE);
}

// The header "sub¥" would be "sub\" in code page 932: the files would move into sub\. The
// run is refused and both folders keep their files.
E2E_FLOW_EVERY_LOCALE(start_change_refuses_a_header_the_code_page_cannot_hold) {
    const std::string folder = session.Folder();
    e2e::MakeFolder(folder + "\\sub");
    e2e::MakeFile(folder + "\\a.jpg", "photo a");
    e2e::MakeFile(folder + "\\b.jpg", "photo b");
    e2e::MakeFile(folder + "\\sub\\keep.jpg", "already in sub");
    const Files top = WideFolderFiles(e2e::Wide(folder));
    const Files sub = WideFolderFiles(e2e::Wide(folder + "\\sub"));
    session.Start();

    e2e::Choose(e2e::OpenPicker(session), "\"a.jpg\" \"b.jpg\"");
    e2e::WaitForSelectedCount(session, "2");

    SetWideText(session, IDC_HEADER, L"sub\u00a5");
    ExpectRefused(session, testsupport::kHeaderLabel);
    EXPECT(WideFolderFiles(e2e::Wide(folder)) == top,
           "folder " << Show(WideFolderFiles(e2e::Wide(folder))));
    EXPECT(WideFolderFiles(e2e::Wide(folder + "\\sub")) == sub,
           "sub " << Show(WideFolderFiles(e2e::Wide(folder + "\\sub"))));
    session.Post(session.Dialog(), WM_CLOSE);
}

namespace {

// The prefix, the number in `digits` digits and ".jpg".
std::string Numbered(const char* prefix, int digits, int i) {
    std::string number = std::to_string(i);
    if (number.size() < static_cast<size_t>(digits))
        number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return prefix + number + ".jpg";
}

// Pastes the text into the picker's file-name box through the clipboard, as the user's
// Ctrl+V does (the box keeps no more than its limit of a paste), and confirms.
void PasteAndConfirm(HWND picker, const std::wstring& text) {
    HWND edit = e2e::Descendant(picker, e2e::kPickerFileName);
    REQUIRE(edit != nullptr, "the picker has no file-name box 0x480");
    REQUIRE(OpenClipboard(nullptr), "cannot open the clipboard");
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    REQUIRE(memory != nullptr, "no memory for the clipboard");
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    REQUIRE(set, "cannot set the clipboard");
    SendMessageW(edit, WM_PASTE, 0, 0);
    const LRESULT held = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    REQUIRE(held > 0 && static_cast<size_t>(held) < text.size(),
            "the box holds " << held << " of " << text.size() << " characters: not cut");
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool closed =
        e2e::WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, 300000);
    REQUIRE(closed, "the picker is still open after the paste");
}

} // namespace

// 2,400 quoted names (31,199 characters) pasted into the name box, which keeps 30,000: it
// holds 2,307 whole names and "n02307.j". That cut name is left out and counted, the file
// named like it and the rest keep their names and contents, and the extension name comes
// from the last listed name, not from "n02307.j".
E2E_FLOW(browse_keeps_out_a_name_the_name_box_cut) {
    const std::string folder = session.Folder();
    std::wstring pasted;
    for (int i = 0; i < 2400; ++i) {
        const std::string name = Numbered("n", 5, i);
        e2e::MakeFile(folder + "\\" + name, "photo " + name);
        pasted += (i ? L" \"" : L"\"") + e2e::Wide(name) + L"\"";
    }
    REQUIRE(pasted.size() == 31199, "pasted " << pasted.size());
    e2e::MakeFile(folder + "\\n02307.j", "named like the cut name");
    session.Start();

    // Wine's picker lists the folder's 2,401 files before it shows.
    constexpr DWORD kListingMs = 300000;
    PasteAndConfirm(e2e::OpenPicker(session, kListingMs), pasted);
    const std::string message = TakeMessage(session, kListingMs);
    const std::string expected = "選択されたファイルのうち 1 個は、一覧に加えませんでした。\n" +
                                 std::string(testsupport::kNameBoxCutReason) + ": 1 個";
    EXPECT(message == expected,
           "message " << e2e::Quote(message) << ", expected " << e2e::Quote(expected));
    e2e::WaitForSelectedCount(session, "2307");
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(
        entries.size() == 2307 && entries.front() == "n00000.jpg" && entries.back() == "n02306.jpg",
        entries.size() << " entries, last " << e2e::Quote(entries.empty() ? "" : entries.back()));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    e2e::RunRename(session, "t", "2307");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");
    const Files files = WideFolderFiles(e2e::Wide(folder));
    Files expectedFiles;
    for (int i = 0; i < 2307; ++i)
        expectedFiles[Numbered("t", 4, i)] = "photo " + Numbered("n", 5, i);
    for (int i = 2307; i < 2400; ++i)
        expectedFiles[Numbered("n", 5, i)] = "photo " + Numbered("n", 5, i);
    expectedFiles["n02307.j"] = "named like the cut name";
    EXPECT(files == expectedFiles, files.size()
                                       << " files; n02307.j = "
                                       << e2e::Quote(files.count("n02307.j") ? files.at("n02307.j")
                                                                             : "<missing>"));
    session.Post(session.Dialog(), WM_CLOSE);
}

// Full paths pasted, as "Copy as path" gives them: the box is full after a few hundred, long
// before their names alone would fill it. The cut last path is left out all the same, and the
// file named like it keeps its name.
E2E_FLOW(browse_keeps_out_a_path_the_name_box_cut) {
    const std::string folder = session.Folder();
    const std::string photos = folder + "\\photos";
    e2e::MakeFolder(photos);
    // The first name is lengthened until the box's cut falls inside a later name, a few
    // characters into it and not at its dot, whatever the length of the working folder.
    std::wstring pasted;
    std::vector<std::string> names;
    std::string cutName;
    for (int extra = 0; cutName.empty(); ++extra) {
        REQUIRE(extra < 400, "no cut falls inside a name");
        pasted.clear();
        names.clear();
        for (int i = 0; pasted.size() <= 30000; ++i) {
            const std::string name =
                (i == 0 ? std::string(static_cast<size_t>(extra), 'a') : "") + Numbered("n", 5, i);
            pasted += (i ? L" \"" : L"\"") + e2e::Wide(photos + "\\" + name) + L"\"";
            names.push_back(name);
        }
        const std::wstring held = pasted.substr(0, 30000);
        const size_t lastQuote = held.rfind(L'"');
        const std::wstring tail = held.substr(lastQuote + 1);
        const std::wstring folderPart = e2e::Wide(photos + "\\");
        // Not at a dot: a name ending in one would be left out for that alone.
        if (tail.size() >= folderPart.size() + 3 && tail.size() <= folderPart.size() + 8 &&
            tail.back() != L'.')
            cutName = e2e::Narrow(tail.substr(folderPart.size()));
    }
    const size_t whole = names.size() - 1;
    for (const std::string& name : names)
        e2e::MakeFile(photos + "\\" + name, "photo " + name);
    e2e::MakeFile(photos + "\\" + cutName, "named like the cut path");
    session.Start();

    PasteAndConfirm(e2e::OpenPicker(session), pasted);
    const std::string message = TakeMessage(session);
    const std::string expected = "選択されたファイルのうち 1 個は、一覧に加えませんでした。\n" +
                                 std::string(testsupport::kNameBoxCutReason) + ": 1 個";
    EXPECT(message == expected,
           "message " << e2e::Quote(message) << ", expected " << e2e::Quote(expected));
    e2e::WaitForSelectedCount(session, std::to_string(whole));
    const std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    EXPECT(entries == std::vector<std::string>(names.begin(), names.begin() + whole),
           entries.size() << " entries, last "
                          << e2e::Quote(entries.empty() ? "" : entries.back()));
    EXPECT(session.Text(IDC_EXT_NAME) == "*.jpg",
           "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    e2e::RunRename(session, "t", std::to_string(whole));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");
    Files expectedFiles;
    for (size_t i = 0; i < names.size(); ++i)
        expectedFiles[i < whole ? Numbered("t", 4, static_cast<int>(i)) : names[i]] =
            "photo " + names[i];
    expectedFiles[cutName] = "named like the cut path";
    const Files files = WideFolderFiles(e2e::Wide(photos));
    EXPECT(files == expectedFiles, files.size()
                                       << " files; differing: " << Differing(files, expectedFiles));
    session.Post(session.Dialog(), WM_CLOSE);
}
