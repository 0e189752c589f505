// The preset file "Vezuz.szp" beside the program. Every flow runs a copy of orvane.exe in a
// folder of its own, so the preset lies beside that copy alone and no other flow sees it.
//
// The driver cannot read another process's current directory, so a relative copy
// destination shows it: the program's copy-mode run makes that folder relative to its
// current directory, which the preset sets to field 1. Started from the working folder and
// living in a folder of its own, the program makes it in field 1's folder only when the
// preset changed its current directory.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "resource.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = e2e::kWaitMs;
const char kPresetName[] = "Vezuz.szp";
// The dialog's own defaults, which a preset that is not read leaves in place.
const char kDefaultFilter[] = "*.jpg;*jpeg;*.jpe";
const char kDefaultExtName[] = "*.jpg";

// A folder of the flow's own holding a copy of the program, beside which the preset goes.
std::string CopyProgramInto(const e2e::Session& session, const std::string& folder) {
    e2e::MakeFolder(folder);
    const std::string program = folder + "\\orvane.exe";
    REQUIRE(CopyFileA(session.Program().c_str(), program.c_str(), TRUE),
            "cannot copy " << e2e::Quote(session.Program()) << " to " << e2e::Quote(program)
                           << ", error " << GetLastError());
    return program;
}

void ExpectText(const e2e::Session& session, int id, const std::string& expected) {
    const std::string shown = session.Text(id);
    EXPECT(shown == expected, "control " << id << " shows " << e2e::Quote(shown) << ", expected "
                                         << e2e::Quote(expected));
}

void CloseAndExpectExit(e2e::Session& session) {
    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    const bool ended = session.WaitForExit(e2e::kWaitMs, &status);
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
    e2e::MakeFolder(photos);
    const struct {
        const char* original;
        const char* copy;
        const char* content;
    } files[] = {{"c.png", "trip0002.png", "picture c, third"},
                 {"a.png", "trip0000.png", "picture a, first"},
                 {"b.png", "trip0001.png", "picture b, second"}};
    for (const auto& file : files)
        e2e::MakeFile(photos + "\\" + file.original, file.content);
    // Not offered by the preset's filter and not chosen: must stay out of the run.
    e2e::MakeFile(photos + "\\d.jpg", "picture d, not chosen");

    const std::string program = CopyProgramInto(session, base + "\\app");
    e2e::MakeFile(base + "\\app\\" + kPresetName, photos + " *.png " + destination + "\r\n");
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
    EXPECT(e2e::IsFolder(photos + "\\" + destination),
           "no " << e2e::Quote(destination) << " in the preset's working folder: the current "
                 << "directory is not " << e2e::Quote(photos));
    for (const std::string& elsewhere : {base, base + "\\app"})
        EXPECT(!e2e::Exists(elsewhere + "\\" + destination),
               e2e::Quote(destination) << " was made in " << e2e::Quote(elsewhere));
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 0,
           "result list holds " << session.ListCount(IDC_RENAMED_LIST));
    // Remove it again, so that the run below has to make it.
    EXPECT(RemoveDirectoryA((photos + "\\" + destination).c_str()),
           "cannot remove the empty destination, error " << GetLastError());

    // The picker opens in the preset's folder with its filter in force: bare names are
    // found there.
    HWND picker = e2e::OpenPicker(session, kTimeoutMs);
    e2e::ExpectFilterInForce(picker, "*.png");
    e2e::Choose(picker, "\"c.png\" \"a.png\" \"b.png\"", kTimeoutMs);
    e2e::WaitForSelectedCount(session, "3", kTimeoutMs);
    ExpectText(session, IDC_DIRECTORY, photos);
    ExpectText(session, IDC_EXT_NAME, "*.png");

    session.SetText(IDC_HEADER, "trip");
    REQUIRE(session.Check(IDC_COPY_RENAME) == BST_CHECKED, "copy mode went off");
    session.PostClick(IDC_START_CHANGE);
    const bool done =
        e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; }, kTimeoutMs);
    EXPECT(done, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    if (HWND box = session.MessageBoxAfterPostedMessages()) {
        EXPECT(false, "a message box was shown: " << e2e::Quote(session.MessageBoxText(box)));
        session.DismissMessageBox(box);
    }
    const std::vector<std::string> listed = session.ListEntries(IDC_RENAMED_LIST);
    EXPECT((listed == std::vector<std::string>{"trip0000.png", "trip0001.png", "trip0002.png"}),
           "result list " << e2e::Join(listed));

    const std::string copies = photos + "\\" + destination;
    REQUIRE(e2e::IsFolder(copies), "the copy run did not make " << e2e::Quote(copies));
    for (const auto& file : files) {
        const std::string copy = e2e::ReadWholeFile(copies + "\\" + file.copy);
        EXPECT(copy == file.content, file.copy << " holds " << e2e::Quote(copy) << ", expected "
                                               << e2e::Quote(file.content));
        const std::string original = e2e::ReadWholeFile(photos + "\\" + file.original);
        EXPECT(original == file.content, file.original << " now holds " << e2e::Quote(original));
    }
    const std::vector<std::string> made = e2e::FolderEntries(copies);
    EXPECT(made.size() == 3, "the destination holds " << e2e::Join(made));
    EXPECT(e2e::ReadWholeFile(photos + "\\d.jpg") == "picture d, not chosen", "d.jpg changed");
    const std::vector<std::string> left = e2e::FolderEntries(photos);
    EXPECT(left.size() == 5, "the working folder holds " << e2e::Join(left));
    for (const std::string& elsewhere : {base, base + "\\app"})
        EXPECT(!e2e::Exists(elsewhere + "\\" + destination),
               e2e::Quote(destination) << " was made in " << e2e::Quote(elsewhere));

    CloseAndExpectExit(session);
}

// A preset the reader cannot take whole is not applied at all: a folder of the name, a file
// one byte over the limit. The same file one byte shorter is applied, so it is the size
// that decides.
E2E_FLOW(preset_unreadable_leaves_defaults) {
    const std::string base = session.Folder();
    const std::string photos = base + "\\写真";
    e2e::MakeFolder(photos);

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
            e2e::MakeFolder(app + "\\" + kPresetName);
            e2e::MakeFile(app + "\\" + kPresetName + "\\inside", photos + " *.png copies");
            destination = "copies";
        } else {
            const std::string preset = PresetOfSize(photos, test.size, &destination);
            REQUIRE(preset.size() == test.size, "preset of " << preset.size() << " bytes");
            e2e::MakeFile(app + "\\" + kPresetName, preset);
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
            EXPECT(e2e::IsFolder(presetDestination), "no " << e2e::Quote(presetDestination));
            EXPECT(!e2e::Exists(base + "\\new"), "the default destination was made");
        } else {
            EXPECT(!e2e::Exists(presetDestination), e2e::Quote(presetDestination) << " was made");
            EXPECT(!e2e::Exists(base + "\\" + destination), e2e::Quote(destination) << " was made");
            EXPECT(e2e::IsFolder(base + "\\new"), "the default destination was not made");
            RemoveDirectoryA((base + "\\new").c_str());
        }
        CloseAndExpectExit(run);
    }
}

// A preset that is a FIFO or a link to /dev/zero (made by setup/<flow>.sh from the host side):
// Wine opens both like files, of no length. Neither is read, so nothing is applied, and the
// dialog opens as it does without a preset; it does not wait for a writer either.
E2E_FLOW(preset_special_file_applies_nothing) {
    const std::string base = session.Folder();
    for (const char* what : {"fifo", "zero"}) {
        e2e::Note(what);
        const std::string program = base + "\\" + what + "\\orvane.exe";
        REQUIRE(CopyFileA(session.Program().c_str(), program.c_str(), TRUE),
                "cannot copy the program beside the " << what << " preset, error "
                                                      << GetLastError());
        e2e::Session run(program, base);
        run.Start();
        ExpectText(run, IDC_DIRECTORY, base);
        ExpectText(run, IDC_EXT_FILTER, kDefaultFilter);
        ExpectText(run, IDC_EXT_NAME, kDefaultExtName);
        // Not applied, the copy destination is the run's own: "new" in the working folder.
        RunEmptyCopy(run);
        EXPECT(e2e::IsFolder(base + "\\new"), "the default destination was not made");
        RemoveDirectoryA((base + "\\new").c_str());
        CloseAndExpectExit(run);
    }
}
