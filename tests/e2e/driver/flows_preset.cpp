// The preset file "Vezuz.szp" beside the program. Every flow runs a copy of orvane.exe in a
// folder of its own, so the preset lies beside that copy alone and no other flow sees it.
//
// The driver cannot read another process's current directory, so a relative copy
// destination shows it: the program's copy-mode run makes that folder relative to its
// current directory, which the preset sets to field 1. Started from the working folder and
// living in a folder of its own, the program makes it in field 1's folder only when the
// preset changed its current directory.
#include "harness.h"

#include "resource.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 20000;
constexpr int kPickerFileName = 0x480;
constexpr int kPickerFileTypes = 0x470;

const char kPresetName[] = "Vezuz.szp";
const char kPickerTitle[] = "変換処理ファイルの選択";
// The dialog's own defaults, which a preset that is not read leaves in place.
const char kDefaultFilter[] = "*.jpg;*jpeg;*.jpe";
const char kDefaultExtName[] = "*.jpg";

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeFolder(const std::string& path) {
    REQUIRE(CreateDirectoryA(path.c_str(), nullptr),
            "cannot make " << e2e::Quote(path) << ", error " << GetLastError());
}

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

// The names in a folder, in the order the system lists them.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string Join(const std::vector<std::string>& entries) {
    std::string joined;
    for (const std::string& entry : entries)
        joined += (joined.empty() ? "" : ", ") + e2e::Quote(entry);
    return joined;
}

// A folder of the flow's own holding a copy of the program, beside which the preset goes.
std::string CopyProgramInto(const e2e::Session& session, const std::string& folder) {
    MakeFolder(folder);
    const std::string program = folder + "\\orvane.exe";
    REQUIRE(CopyFileA(session.Program().c_str(), program.c_str(), TRUE),
            "cannot copy " << e2e::Quote(session.Program()) << " to " << e2e::Quote(program)
                           << ", error " << GetLastError());
    return program;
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

// Opens the real picker with Browse, checks the filter in force, types the names into its
// file-name box and confirms; waits until the selection list holds them.
void PickFiles(e2e::Session& session, const std::string& filter, const std::string& typed,
               const std::string& count) {
    session.PostClick(IDC_BROWSE);
    HWND picker = session.WaitForMessageBox(kTimeoutMs);
    REQUIRE(picker != nullptr, "no picker was shown");
    REQUIRE(session.Text(picker) == kPickerTitle,
            "picker titled " << e2e::Quote(session.Text(picker)));
    HWND edit = Descendant(picker, kPickerFileName);
    REQUIRE(edit != nullptr, "the picker has no file-name box 0x480");
    if (HWND types = Descendant(picker, kPickerFileTypes)) {
        EXPECT(SendMessageW(types, CB_GETCURSEL, 0, 0) == 0,
               "type in force " << SendMessageW(types, CB_GETCURSEL, 0, 0));
        EXPECT(ComboEntry(types, 0).find(filter) != std::string::npos,
               "first type " << e2e::Quote(ComboEntry(types, 0)) << ", expected "
                             << e2e::Quote(filter));
    } else {
        EXPECT(false, "the picker has no file-type list 0x470");
    }
    const std::wstring wide = e2e::Wide(typed);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool closed =
        e2e::WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, kTimeoutMs);
    REQUIRE(closed, "the picker is still open after confirming " << e2e::Quote(typed));
    const bool listed =
        e2e::WaitUntil([&] { return session.Text(IDC_SELECTED_COUNT) == count; }, kTimeoutMs);
    REQUIRE(listed, "selected count " << e2e::Quote(session.Text(IDC_SELECTED_COUNT))
                                      << ", expected " << count);
}

void ExpectText(const e2e::Session& session, int id, const std::string& expected) {
    const std::string shown = session.Text(id);
    EXPECT(shown == expected, "control " << id << " shows " << e2e::Quote(shown) << ", expected "
                                         << e2e::Quote(expected));
}

void CloseAndExpectExit(e2e::Session& session) {
    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    const bool ended = session.WaitForExit(15000, &status);
    EXPECT(ended && status == 0, (ended ? "exit status " : "still running, status ") << status);
}

// A copy-mode run over an empty selection list: it touches no file, but makes the copy
// destination, which tells where the program's copy destination and current directory are.
void RunEmptyCopy(e2e::Session& session) {
    if (session.Check(IDC_COPY_RENAME) != BST_CHECKED)
        session.Click(IDC_COPY_RENAME);
    REQUIRE(session.Check(IDC_COPY_RENAME) == BST_CHECKED, "copy mode is not on");
    REQUIRE(session.ListCount(IDC_SELECTED_LIST) == 0,
            "the selection list holds " << session.ListCount(IDC_SELECTED_LIST));
    // Sent: with nothing selected the run shows no box and returns at once.
    session.Click(IDC_START_CHANGE);
}

// A preset of exactly `size` bytes holding `folder`, "*.png" and, after separators that
// restart field 3 as often as it takes to reach the size, the destination it returns: a
// relative name, unique to the size.
std::string PresetOfSize(const std::string& folder, size_t size, std::string* destination) {
    std::string preset = folder + " *.png";
    std::string name = "copies" + std::to_string(size);
    REQUIRE(preset.size() + 1 + name.size() <= size, "folder too long for a preset of " << size);
    size_t room = size - preset.size() - 1 - name.size();
    if (room % 2 != 0) {
        name += "x";
        --room;
    }
    for (; room > 0; room -= 2)
        preset += " z";
    preset += " " + name;
    *destination = name;
    return preset;
}

} // namespace

// A preset of three fields ending in CRLF, as an editor saves it: the working folder, the
// filter and the extension name come from it, the current directory is its first field, and
// a copy run through the real picker makes the destination and fills it with copies whose
// bytes are the originals'.
E2E_FLOW(preset_sets_folder_filter_and_copy_destination) {
    const std::string base = session.Folder();
    const std::string photos = base + "\\写真";
    // Relative: made in the program's current directory, which only the preset sets to the
    // photos' folder (the program starts in `base` and lives in `base\app`).
    const std::string destination = "copies";
    REQUIRE(photos.find(' ') == std::string::npos,
            "the working folder " << e2e::Quote(photos) << " holds a space, which a preset cannot");
    MakeFolder(photos);
    const struct {
        const char* original;
        const char* copy;
        const char* content;
    } files[] = {{"c.png", "trip0002.png", "picture c, third"},
                 {"a.png", "trip0000.png", "picture a, first"},
                 {"b.png", "trip0001.png", "picture b, second"}};
    for (const auto& file : files)
        MakeFile(photos + "\\" + file.original, file.content);
    // Not offered by the preset's filter and not chosen: must stay out of the run.
    MakeFile(photos + "\\d.jpg", "picture d, not chosen");

    const std::string program = CopyProgramInto(session, base + "\\app");
    MakeFile(base + "\\app\\" + kPresetName, photos + " *.png " + destination + "\r\n");
    session.SetProgram(program);
    session.Start();
    REQUIRE(session.Folder() == base, "the working folder is spelled "
                                          << e2e::Quote(session.Folder()) << ", not "
                                          << e2e::Quote(base));

    // The final CRLF belongs to no field.
    ExpectText(session, IDC_DIRECTORY, photos);
    ExpectText(session, IDC_EXT_FILTER, "*.png");
    ExpectText(session, IDC_EXT_NAME, "*.png");

    // Before the picker has had any chance to move the current directory.
    RunEmptyCopy(session);
    EXPECT(IsFolder(photos + "\\" + destination),
           "no " << e2e::Quote(destination) << " in the preset's working folder: the current "
                 << "directory is not " << e2e::Quote(photos));
    for (const std::string& elsewhere : {base, base + "\\app"})
        EXPECT(!Exists(elsewhere + "\\" + destination),
               e2e::Quote(destination) << " was made in " << e2e::Quote(elsewhere));
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 0,
           "result list holds " << session.ListCount(IDC_RENAMED_LIST));
    // Remove it again, so that the run below has to make it.
    EXPECT(RemoveDirectoryA((photos + "\\" + destination).c_str()),
           "cannot remove the empty destination, error " << GetLastError());

    // The picker opens in the preset's folder with its filter in force: bare names are
    // found there.
    PickFiles(session, "*.png", "\"c.png\" \"a.png\" \"b.png\"", "3");
    ExpectText(session, IDC_DIRECTORY, photos);
    ExpectText(session, IDC_EXT_NAME, "*.png");

    session.SetText(IDC_HEADER, "trip");
    REQUIRE(session.Check(IDC_COPY_RENAME) == BST_CHECKED, "copy mode went off");
    session.PostClick(IDC_START_CHANGE);
    const bool done =
        e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; }, kTimeoutMs);
    EXPECT(done, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    if (HWND box = session.WaitForMessageBox(500)) {
        EXPECT(false, "a message box was shown: " << e2e::Quote(session.MessageBoxText(box)));
        session.DismissMessageBox(box);
    }
    const std::vector<std::string> listed = session.ListEntries(IDC_RENAMED_LIST);
    EXPECT((listed == std::vector<std::string>{"trip0000.png", "trip0001.png", "trip0002.png"}),
           "result list " << Join(listed));

    const std::string copies = photos + "\\" + destination;
    REQUIRE(IsFolder(copies), "the copy run did not make " << e2e::Quote(copies));
    for (const auto& file : files) {
        const std::string copy = ReadWholeFile(copies + "\\" + file.copy);
        EXPECT(copy == file.content, file.copy << " holds " << e2e::Quote(copy) << ", expected "
                                               << e2e::Quote(file.content));
        const std::string original = ReadWholeFile(photos + "\\" + file.original);
        EXPECT(original == file.content, file.original << " now holds " << e2e::Quote(original));
    }
    const std::vector<std::string> made = FolderEntries(copies);
    EXPECT(made.size() == 3, "the destination holds " << Join(made));
    EXPECT(ReadWholeFile(photos + "\\d.jpg") == "picture d, not chosen", "d.jpg changed");
    const std::vector<std::string> left = FolderEntries(photos);
    EXPECT(left.size() == 5, "the working folder holds " << Join(left));
    for (const std::string& elsewhere : {base, base + "\\app"})
        EXPECT(!Exists(elsewhere + "\\" + destination),
               e2e::Quote(destination) << " was made in " << e2e::Quote(elsewhere));

    CloseAndExpectExit(session);
}

// A preset the reader cannot take whole is not applied at all: a folder of the name, a file
// one byte over the limit. The same file one byte shorter is applied, so it is the size
// that decides.
E2E_FLOW(preset_unreadable_leaves_defaults) {
    const std::string base = session.Folder();
    const std::string photos = base + "\\写真";
    MakeFolder(photos);

    struct Case {
        const char* what;
        size_t size; // 0: a folder named like the preset
        bool applied;
    };
    const Case cases[] = {
        {"a folder named Vezuz.szp", 0, false},
        {"a preset of 1001 bytes", 1001, false},
        {"a preset of 1000 bytes", 1000, true},
    };
    int index = 0;
    for (const Case& test : cases) {
        e2e::Note(test.what);
        const std::string app = base + "\\app" + std::to_string(index++);
        const std::string program = CopyProgramInto(session, app);
        std::string destination;
        if (test.size == 0) {
            MakeFolder(app + "\\" + kPresetName);
            MakeFile(app + "\\" + kPresetName + "\\inside", photos + " *.png copies");
            destination = "copies";
        } else {
            const std::string preset = PresetOfSize(photos, test.size, &destination);
            REQUIRE(preset.size() == test.size, "preset of " << preset.size() << " bytes");
            MakeFile(app + "\\" + kPresetName, preset);
        }

        e2e::Session run(program, base);
        run.Start();
        REQUIRE(run.Folder() == base, "the working folder is spelled " << e2e::Quote(run.Folder()));
        ExpectText(run, IDC_DIRECTORY, test.applied ? photos : base);
        ExpectText(run, IDC_EXT_FILTER, test.applied ? "*.png" : kDefaultFilter);
        ExpectText(run, IDC_EXT_NAME, test.applied ? "*.png" : kDefaultExtName);

        // Applied, the destination is the last value, made in the preset's folder, the
        // current directory; not applied, the run's own: "new" in the working folder.
        RunEmptyCopy(run);
        const std::string presetDestination = photos + "\\" + destination;
        if (test.applied) {
            EXPECT(IsFolder(presetDestination), "no " << e2e::Quote(presetDestination));
            EXPECT(!Exists(base + "\\new"), "the default destination was made");
        } else {
            EXPECT(!Exists(presetDestination), e2e::Quote(presetDestination) << " was made");
            EXPECT(!Exists(base + "\\" + destination), e2e::Quote(destination) << " was made");
            EXPECT(IsFolder(base + "\\new"), "the default destination was not made");
            RemoveDirectoryA((base + "\\new").c_str());
        }
        CloseAndExpectExit(run);
    }
}
