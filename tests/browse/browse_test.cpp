// Browse on the model backend: what a confirmed, cancelled or failed choice leaves in the
// dialog, the picker's request, and the limits of the selection buffer and of names.
#include "browse_fixture.h"

#include "dialog/multi_file_dialog.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace browsetest {
namespace {

// The fixed type list, pair by pair as the user sees it.
const char kFixedFilter[] = "画像(*.jpg,*.jpeg,*.jpe)|*.jpg;*.jpeg;*.jpe|"
                            "画像(*.gif)|*.gif|"
                            "画像(*.bmp)|*.bmp|"
                            "動画(*.avi)|*.avi|"
                            "動画(*.mpeg,mpg)|*.mpg|"
                            "ｻｳﾝﾄﾞ(*.wav)|*.wav|"
                            "ｻｳﾝﾄﾞ(*.mid)|*.mid|"
                            "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|"
                            "All(*.*)|*.*|";

// Whether the program's texts are code page 932 bytes (the Windows build) or UTF-8.
bool TextsInCodePage932() { return sizeof("画") == 3; }

// The loop uses one dialog for every case, so each Browse also has to replace the name guessed in
// the case before it.
TEST_F(BrowseTest, ExtensionNameIsGuessedFromThePickersLastName) {
    struct Case {
        const char* lastName;
        const char* extension;
    };
    // A single ending gives that ending with its letter case kept: IMG_0001.JPG gives *.JPG. With
    // several dots the text from the first dot on is expected, as in *.tar.gz and *.photo.png, but
    // my.photo.jpg gives just *.jpg. A name without a dot is taken whole after the star: README
    // gives *README.
    const Case cases[] = {
        {"a.jpg", "*.jpg"},
        {"a.jpeg", "*.jpg"},
        {"a.jpe", "*.jpg"},
        {"IMG_0001.JPG", "*.JPG"},
        {"clip.mpeg", "*.jpg"},
        {"a.png", "*.png"},
        {"archive.tar.gz", "*.tar.gz"},
        {"my.photo.jpg", "*.jpg"},
        {"old.photo.png", "*.photo.png"},
        {"README", "*README"},
        {"ab", "*ab"},
        {"photo.backup", "*.backup"},
    };
    for (const Case& c : cases) {
        // zzz.gif is the sorted list's last entry, the case's name the picker's last.
        Browse(PhotoFolder(), {"zzz.gif", c.lastName});
        // The guess has to reach both the control and the member, so a missed update between the
        // two shows up here.
        EXPECT_EQ(Text(IDC_EXT_NAME), c.extension) << c.lastName;
        EXPECT_EQ(dialog.m_strExtText, c.extension) << c.lastName;
        // Proves that the case's name was not the last one listed; a guess taken from the sorted
        // list would have given *.gif.
        EXPECT_EQ(Entries(IDC_SELECTED_LIST).back(), "zzz.gif") << c.lastName;
    }
}

// The working folder has two shapes. One file leaves the folder with its final separator, several
// files leave it without one, and a root carries its separator either way.
TEST_F(BrowseTest, WorkingFolderAndEntriesFollowTheShapeOfTheChoice) {
    const std::string sep = sys::kPathSeparator;
    struct Case {
        const char* what;
        std::string folder;
        std::vector<std::string> names;
        std::string workingFolder;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"one file", PhotoFolder(), {"a.jpg"}, PhotoFolder() + sep, {"a.jpg"}},
        {"one file at the root", RootFolder(), {"a.jpg"}, RootFolder(), {"a.jpg"}},
        {"several files", PhotoFolder(), {"a.jpg", "b.jpg"}, PhotoFolder(), {"a.jpg", "b.jpg"}},
        {"several at the root", RootFolder(), {"a.jpg", "b.jpg"}, RootFolder(), {"a.jpg", "b.jpg"}},
    };
    for (const Case& c : cases) {
        Browse(c.folder, c.names);
        EXPECT_EQ(Text(IDC_DIRECTORY), c.workingFolder) << c.what;
        EXPECT_EQ(Entries(IDC_SELECTED_LIST), c.entries) << c.what;
        EXPECT_EQ(dialog.m_nSelectedCount, static_cast<int>(c.entries.size())) << c.what;
        EXPECT_EQ(Text(IDC_SELECTED_COUNT), std::to_string(c.entries.size())) << c.what;
        // The picked path ends as the last full path.
        const std::string last = c.folder + (c.folder == RootFolder() ? "" : sep) + c.names.back();
        // A root already ends in a separator, so none is added there: on POSIX the expected path
        // is /photos/b.jpg for several files in the photo folder and /b.jpg for several at the
        // root.
        EXPECT_EQ(dialog.m_strPickedPath.str(), last) << c.what;
    }
}

// The picker is scripted with one full path instead of a folder and names. The inner folder 2024
// shows that the split is at the last separator and not at an earlier one; the separator itself
// stays with the folder.
TEST_F(BrowseTest, AFullPathOfOneFileIsSplitAtItsLastSeparator) {
    const std::string sep = sys::kPathSeparator;
    const std::string path = PhotoFolder() + sep + "2024" + sep + "IMG_0001.jpg";
    model::PickPath(path.c_str());
    model::Click(dialog, IDC_BROWSE);
    EXPECT_EQ(Text(IDC_DIRECTORY), PhotoFolder() + sep + "2024" + sep);
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), std::vector<std::string>{"IMG_0001.jpg"});
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "1");
}

TEST_F(BrowseTest, ListIsSortedWhateverThePickersOrder) {
    Browse(PhotoFolder(), {"c.png", "A.gif", "b.txt", "d.jpg", "B2.bmp"});
    // Letter case does not count in the order: by plain byte values B2.bmp would come before
    // b.txt. With case ignored the second characters decide, and the dot sorts before the 2.
    EXPECT_EQ(Entries(IDC_SELECTED_LIST),
              (std::vector<std::string>{"A.gif", "b.txt", "B2.bmp", "c.png", "d.jpg"}));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "5");
    // B2.bmp was picked last but stands third in the list, so *.bmp can only come from the
    // picker's order; the list's last entry would give *.jpg.
    EXPECT_EQ(Text(IDC_EXT_NAME), "*.bmp") << "from the picker's last name";
    // Painted once the names are in, and painting again afterwards.
    const model::Window* list = model::Find(dialog, IDC_SELECTED_LIST);
    EXPECT_TRUE(list->redraw);
    // Five names went in but the list was invalidated once, so the fill must not repaint for each
    // name.
    EXPECT_EQ(list->invalidations, 1);
}

// Everything a cancelled or failed Browse must leave as it was.
struct Snapshot {
    // The texts are stored in the order in which the controls are read, so two snapshots compare
    // rightly only when the same loop filled both.
    std::vector<std::string> texts;
    std::vector<std::string> selected;
    std::vector<std::string> renamed;
    int selectedCount;
    int barPos;
    // Compares field by field; a field added to the snapshot has to be added here too, or a change
    // in it would go unnoticed.
    bool operator==(const Snapshot& other) const {
        return texts == other.texts && selected == other.selected && renamed == other.renamed &&
               selectedCount == other.selectedCount && barPos == other.barPos;
    }
};

TEST_F(BrowseTest, ACancelledOrFailedPickerChangesNothing) {
    auto take = [this] {
        Snapshot shot;
        for (int id : {IDC_DIRECTORY, IDC_HEADER, IDC_START_NUMBER, IDC_SELECTED_COUNT,
                       IDC_RENAMED_COUNT, IDC_EXT_FILTER, IDC_EXT_NAME})
            shot.texts.push_back(Text(id));
        shot.selected = Entries(IDC_SELECTED_LIST);
        shot.renamed = Entries(IDC_RENAMED_LIST);
        shot.selectedCount = dialog.m_nSelectedCount;
        shot.barPos = static_cast<int>(dialog.m_progress.SendMessage(PBM_GETPOS));
        return shot;
    };
    // This choice succeeds, so that there is a filled list, a count and a guessed extension to
    // lose. It is also the first of the three picker requests counted at the end.
    Browse(PhotoFolder(), {"b.gif", "a.gif"});
    // The result list, its count, the filter and the bar are set by hand, without a run. None is
    // left empty or at zero, so a Browse that cleared one of them would make the snapshots differ.
    dialog.m_listRenamed.AddString("trip0000.gif");
    Set(IDC_RENAMED_COUNT, "1");
    Set(IDC_EXT_FILTER, "*.gif");
    dialog.m_progress.SendMessage(PBM_SETPOS, 40);
    const Snapshot before = take();

    // Each function scripts the picker's next answer, so it has to be called before the click.
    for (auto answer : {&model::CancelPicker, &model::FailPicker}) {
        answer();
        model::Click(dialog, IDC_BROWSE);
        EXPECT_TRUE(take() == before);
        EXPECT_EQ(dialog.m_strExtText, "*.gif") << "it holds the text of 1013";
    }
    // One request from the first choice, one cancelled and one failed: the picker was really asked
    // each time, so the unchanged dialog is not the result of a click that did nothing.
    EXPECT_EQ(model::PickerRequests().size(), 3u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BrowseTest, ASecondChoiceReplacesTheListAndKeepsTheLastRunsCountAndBar) {
    testsupport::TempDir dir;
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
        dir.Write(name);
    Browse(dir.path(), {"c.jpg", "a.jpg", "b.jpg"});
    EXPECT_EQ(Text(IDC_DIRECTORY), dir.path());
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "3");
    EXPECT_EQ(Text(IDC_EXT_NAME), "*.jpg");

    Set(IDC_HEADER, "trip");
    model::Click(dialog, IDC_START_CHANGE);
    // Numbers follow the sorted list and not the picker's order: c.jpg was picked first but
    // becomes trip0002.jpg. The contents show which file got which name.
    EXPECT_EQ(dir.Files(),
              (std::map<std::string, std::string>{{"trip0000.jpg", "content of a.jpg"},
                                                  {"trip0001.jpg", "content of b.jpg"},
                                                  {"trip0002.jpg", "content of c.jpg"}}));
    ASSERT_EQ(Text(IDC_RENAMED_COUNT), "3");
    ASSERT_EQ(Entries(IDC_RENAMED_LIST).size(), 3u);
    // The position is read and not written as a number, so the test does not depend on the bar's
    // scale.
    const intptr_t barPos = dialog.m_progress.SendMessage(PBM_GETPOS);

    Browse(PhotoFolder(), {"y.png", "x.png"});
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), (std::vector<std::string>{"x.png", "y.png"}));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "2");
    EXPECT_EQ(dialog.m_nSelectedCount, 2);
    EXPECT_EQ(Text(IDC_DIRECTORY), PhotoFolder());
    EXPECT_EQ(Text(IDC_EXT_NAME), "*.png");
    // The result list is emptied by the new choice, while the count beside it still reads 3 and
    // the bar stays where the run left it.
    EXPECT_TRUE(Entries(IDC_RENAMED_LIST).empty());
    EXPECT_EQ(Text(IDC_RENAMED_COUNT), "3");
    EXPECT_EQ(dialog.m_progress.SendMessage(PBM_GETPOS), barPos);
    EXPECT_EQ(Text(IDC_HEADER), "trip");
}

TEST_F(BrowseTest, PickerIsAskedWithTheFilterTitleFolderAndOwner) {
    struct Case {
        const char* userFilter;
        std::string filterText;
        size_t types;
    };
    // The second pattern has no dot; the text must reach the picker exactly as typed, without
    // being tidied.
    const std::string user = "*.jpg;*jpeg;*.jpe";
    // The user's filter goes in front of the fixed list as a pair of its own, the same text
    // serving as description and pattern. That makes 10 types instead of the 9 fixed ones.
    const Case cases[] = {
        {"", kFixedFilter, 9},
        {"*.jpg;*jpeg;*.jpe", user + "|" + user + "|" + kFixedFilter, 10},
    };
    for (const Case& c : cases) {
        // Forgets the requests of the case before, so that exactly one is expected and the front
        // one belongs to this case.
        model::ResetPicker();
        Set(IDC_EXT_FILTER, c.userFilter);
        Set(IDC_DIRECTORY, PhotoFolder());
        model::Click(dialog, IDC_BROWSE);
        ASSERT_EQ(model::PickerRequests().size(), 1u);
        const PickerRequest& asked = model::PickerRequests().front();
        EXPECT_EQ(asked.filterText.str(), c.filterText) << c.userFilter;
        // The length is counted in bytes, and UTF-8 needs a different number of them for the
        // Japanese text, so the figure is checked for code page 932 alone, and for the fixed list
        // without a user filter.
        if (TextsInCodePage932() && *c.userFilter == '\0') {
            EXPECT_EQ(asked.filterText.GetLength(), 194);
        }
        ASSERT_EQ(asked.fileTypes.size(), c.types) << c.userFilter;
        EXPECT_EQ(asked.fileTypeIndex, 0);
        const PickerFileType& first = asked.fileTypes.front();
        if (*c.userFilter != '\0') {
            EXPECT_EQ(first.description, c.userFilter);
            EXPECT_EQ(first.pattern, c.userFilter);
        } else {
            EXPECT_EQ(first.description, "画像(*.jpg,*.jpeg,*.jpe)");
            EXPECT_EQ(first.pattern, "*.jpg;*.jpeg;*.jpe");
        }
        EXPECT_EQ(asked.fileTypes.back().description, "All(*.*)");
        EXPECT_EQ(asked.fileTypes.back().pattern, "*.*");
        // Counted from the end, because a user filter moves the fixed types by one: the entry is
        // at index 4 of 9 or 5 of 10. Its description names mpeg as well, but the pattern is *.mpg
        // alone.
        EXPECT_EQ(asked.fileTypes[asked.fileTypes.size() - 5].pattern, "*.mpg");

        EXPECT_EQ(asked.title, "変換処理ファイルの選択");
        EXPECT_EQ(asked.initialFolder.str(), PhotoFolder());
        EXPECT_EQ(asked.owner, dialog.m_hWnd);
        EXPECT_TRUE(asked.open);
        EXPECT_TRUE(asked.multiSelect);
        EXPECT_TRUE(asked.modernStyle);
        EXPECT_EQ(asked.flags, 0x206u);
        EXPECT_TRUE(asked.fileName.IsEmpty()) << "no name is proposed";
        EXPECT_TRUE(asked.defaultExtension.IsEmpty());
    }
}

TEST_F(BrowseTest, AnEmptyWorkingFolderLeavesTheStartFolderToTheSystem) {
    Set(IDC_DIRECTORY, "");
    model::Click(dialog, IDC_BROWSE);
    ASSERT_EQ(model::PickerRequests().size(), 1u);
    EXPECT_TRUE(model::PickerRequests().front().initialFolder.IsEmpty());
}

TEST_F(BrowseTest, AnOverflowingChoiceListsOnlyTheNamesThatFitWhole) {
    // The folder and its zero, then names of 200 bytes with their zeros, until less than
    // 201 bytes of room are left; one byte is kept back for the closing zero.
    const std::string folder = PhotoFolder();
    const size_t size = CMultiFileDialog::kFileBufferSize;
    // Mirrors the buffer's layout: the folder with its zero, each name with its zero, then one
    // closing zero. If that layout changes, this arithmetic has to change with it.
    size_t used = folder.size() + 1;
    std::vector<std::string> names;
    // A name takes 6 digits, 189 letters and 5 bytes of extension, 200 in all, and its zero makes
    // 201. The extra 1 is the closing zero.
    while (used + 201 + 1 <= size) {
        char number[32];
        std::snprintf(number, sizeof(number), "%06zu", names.size());
        names.push_back(std::string(number) + std::string(189, 'x') + ".jpeg");
        used += 201;
    }
    // What is left for one more name and its zero, with the closing zero already taken off. The
    // loop stopped because 201 bytes no longer fit, so this is below 201.
    const size_t room = size - used - 1;
    ASSERT_LT(room, 201u);
    ASSERT_GE(room, 3u);
    // Too long for what is left: left out; the short one after it still fits.
    names.push_back("toolong" + std::string(room, 'y') + ".gif");
    // Fills the room to the last byte: with 50 bytes left, 45 letters, 4 bytes of extension and
    // the zero make 50.
    names.push_back(std::string(room - 1 - 4, 'z') + ".bmp");
    names.push_back("a.png"); // the room is used up
    Browse(folder, names);

    const std::vector<std::string> listed = Entries(IDC_SELECTED_LIST);
    // The names missing are the one that was too long and a.png, which came when nothing was left.
    const size_t expected = names.size() - 2;
    ASSERT_EQ(listed.size(), expected);
    EXPECT_EQ(dialog.m_nSelectedCount, static_cast<int>(expected));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), std::to_string(expected));
    EXPECT_EQ(listed.back(), names[names.size() - 2]);
    // a.png was the last name picked but never reached the buffer, so it must not decide the
    // extension.
    EXPECT_EQ(Text(IDC_EXT_NAME), "*.bmp") << "from the last name stored";
    // The two names the buffer could not take are counted in the one message.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(" 2 "), std::string::npos) << Messages()[0];
}

// Each name takes 13 bytes with its zero, so the buffer has to hold 403,000 bytes of names besides
// the folder and the closing zero.
TEST_F(BrowseTest, ThirtyOneThousandNamesOfTwelveBytesFit) {
    std::vector<std::string> names;
    for (int i = 0; i < 31000; ++i) {
        char name[32];
        // Seven digits padded with zeros keep the names equally long and make the sorted order the
        // same as the numeric one, which the checks of the first and last entry rely on.
        std::snprintf(name, sizeof(name), "P%07d.jpg", i);
        names.push_back(name);
    }
    ASSERT_EQ(names.front().size(), 12u);
    Browse(PhotoFolder(), names);
    const std::vector<std::string> listed = Entries(IDC_SELECTED_LIST);
    ASSERT_EQ(listed.size(), 31000u);
    EXPECT_EQ(listed.front(), "P0000000.jpg");
    EXPECT_EQ(listed.back(), "P0030999.jpg");
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "31000");
    EXPECT_EQ(dialog.m_nSelectedCount, 31000);
}

TEST_F(BrowseTest, NamesAndPathsPastTheSystemsLimitsAreLeftOutAndReportedOnce) {
    const std::string sep = sys::kPathSeparator;
    // At the root the longest name keeps its path within the limit on every system.
    const std::string longest(static_cast<size_t>(sys::kMaxNameBytes) - 4, 'n');
    // A folder so deep that a name of 20 bytes takes its path past the limit.
    std::string deep = PhotoFolder();
    // Stops at the first depth where the folder, a separator and 20 bytes exceed the limit. The
    // two names used with it further down are 20 bytes long.
    while (deep.size() + 1 + 20 <= static_cast<size_t>(sys::kMaxPathBytes))
        deep += sep + std::string(10, 'd');

    // With .jpg added, the longest name is exactly at the name limit and is listed; the x makes
    // the other one byte too long, and it is the one left out.
    Browse(RootFolder(), {"a.jpg", longest + ".jpg", longest + "x.jpg", "b.gif"});
    EXPECT_EQ(Entries(IDC_SELECTED_LIST),
              (std::vector<std::string>{"a.jpg", "b.gif", longest + ".jpg"}));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "3");
    EXPECT_EQ(dialog.m_nSelectedCount, 3);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(" 1 "), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find(std::to_string(sys::kMaxNameBytes)), std::string::npos);

    // Every path past the limits: no choice is left, and nothing changes but the report.
    model::MessageBoxes().clear();
    Browse(deep, {"0123456789abcdef.png", "0123456789abcdef.gif"});
    EXPECT_EQ(Entries(IDC_SELECTED_LIST),
              (std::vector<std::string>{"a.jpg", "b.gif", longest + ".jpg"}));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "3");
    EXPECT_EQ(dialog.m_nSelectedCount, 3);
    // The folder still shows the root of the earlier choice: when no name survives, the deep
    // folder must not be taken over either.
    EXPECT_EQ(Text(IDC_DIRECTORY), RootFolder());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(" 2 "), std::string::npos) << Messages()[0];
}

TEST_F(BrowseTest, NamesTheCodePageCannotHoldAreReported) {
    // The last argument is the number of names the picker lost in conversion. They are not among
    // the names passed, so two files are listed and two more are reported.
    model::PickFiles(PhotoFolder().c_str(), Names({"a.jpg", "b.jpg"}), 2);
    model::Click(dialog, IDC_BROWSE);
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "2");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(" 2 "), std::string::npos) << Messages()[0];

    // A choice of such names alone comes back empty: nothing changes but the report.
    model::MessageBoxes().clear();
    model::PickFiles(PhotoFolder().c_str(), {}, 3);
    model::Click(dialog, IDC_BROWSE);
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "2");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(" 3 "), std::string::npos) << Messages()[0];
}

TEST_F(BrowseTest, WithoutMemoryForTheBufferThePickerIsNotShown) {
    Browse(PhotoFolder(), {"a.jpg"});
    const std::string folderBefore = Text(IDC_DIRECTORY);
    // Drops the request made by the first choice, so that an empty request list afterwards means
    // the picker was not opened.
    model::ResetPicker();

    // The allocator is a static member shared by every dialog of the class. It is put back right
    // after the click, before the assertions, since a failed ASSERT leaves the test at once and
    // later tests would find no buffer.
    char* (*allocate)(size_t) = CMultiFileDialog::s_pfnAllocateBuffer;
    CMultiFileDialog::s_pfnAllocateBuffer = [](size_t) -> char* { return nullptr; };
    // An answer is scripted all the same: if the picker did open, b.jpg would replace a.jpg in the
    // list and the checks below would fail.
    model::PickFiles(PhotoFolder().c_str(), Names({"b.jpg"}));
    model::Click(dialog, IDC_BROWSE);
    CMultiFileDialog::s_pfnAllocateBuffer = allocate;

    EXPECT_TRUE(model::PickerRequests().empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(model::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(Text(IDC_DIRECTORY), folderBefore);
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "1");
}

} // namespace
} // namespace browsetest
