// What Browse refuses or leaves out so that a run never reaches a file nobody picked: files
// of several folders, paths the picker cut short, names the system would reach under another
// spelling, paths the run could not build whole, names the selection buffer had no room for.
// Each case picks real files with a twin or look-alike beside them, then runs, and checks
// that every file still has its name and its content, or the name the run gave it.
#include "browse_fixture.h"

#include "dialog/multi_file_dialog.h"
#include "support/failure_message.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace browsetest {
namespace {

using Files = std::map<std::string, std::string>;

const char kSeveralFolders[] = "選択されたファイルが複数のフォルダにまたがっています。\n"
                               "ファイルは 1 つのフォルダの中から選択してください。";

std::string LeftOutMessage(int total, const std::vector<std::string>& lines) {
    std::string message =
        "選択されたファイルのうち " + std::to_string(total) + " 個は、一覧に加えませんでした。";
    for (const std::string& line : lines)
        message += "\n" + line;
    return message;
}

std::string TooLong(int count) {
    return "名前が " + std::to_string(sys::kMaxNameBytes) + " バイトまたはパスが " +
           std::to_string(sys::kMaxPathBytes) + " バイトを超えています: " + std::to_string(count) +
           " 個";
}
std::string Cut(int count) {
    return "ファイル選択画面から返されたパスが途中で切れているおそれがあります: " +
           std::to_string(count) + " 個";
}
std::string Trailing(int count) {
    return "名前の最後が「.」または空白のため、このシステムでは別のファイルを指します: " +
           std::to_string(count) + " 個";
}
std::string NameBoxCut(int count) {
    return std::string(testsupport::kNameBoxCutReason) + ": " + std::to_string(count) + " 個";
}
std::string Overflow(int count) {
    return "一度に選択できる量を超えました: " + std::to_string(count) + " 個";
}

// A folder inside the temporary one, deep enough that a name of `nameBytes` bytes in it gives
// a path of exactly `pathBytes` bytes; relative to the temporary folder.
std::string DeepFolder(const testsupport::TempDir& dir, size_t pathBytes, size_t nameBytes) {
    const std::string sep = sys::kPathSeparator;
    std::string relative;
    size_t length = dir.path().size();
    for (char c = 'a'; length + 1 + nameBytes < pathBytes; ++c) {
        const size_t left = pathBytes - nameBytes - 1 - length - 1;
        if (left == 0)
            break;
        const size_t part = left > 200 ? 100 : left;
        relative += (relative.empty() ? "" : sep) + std::string(part, c);
        length += 1 + part;
        std::filesystem::create_directory(dir / relative);
    }
    return relative;
}

// The choice a case makes, given the temporary folder.
struct Choice {
    std::vector<PickedItem> items;
    std::string subfolder; // where the run works, relative to the temporary folder
};

struct Case {
    const char* what;
    // Makes the files; gives what the user picks.
    Choice (*make)(const testsupport::TempDir& dir);
    bool refused;
    std::vector<std::string> entries;
    std::string message; // empty: no message
    // The files of the working subfolder after a run with the header "n"; empty: exactly
    // as they were. A refused choice is checked to leave every file of the temporary folder
    // as it was.
    Files after;
};

PickedItem Item(const std::string& path, const std::string& name) {
    return PickedItem{path.c_str(), name.c_str()};
}
PickedItem Whole(const testsupport::TempDir& dir, const std::string& relative,
                 const std::string& name) {
    const std::string folder = relative.empty() ? dir.path() : dir / relative;
    return Item(folder + sys::kPathSeparator + name, name);
}

// Every file below the folder, by its path relative to it.
Files AllFiles(const testsupport::TempDir& dir) {
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), dir.path()).string()] =
                testsupport::ReadFile(entry.path().string());
    }
    return files;
}

std::string Content(const std::string& name) { return "content of " + name; }

TEST_F(BrowseTest, ChoicesThatWouldReachAnotherFileAreRefusedOrLeftOut) {
    const std::string sep = sys::kPathSeparator;
    const std::vector<Case> cases = {
        {"two folders: sub/inner.jpg and a.jpg, with sub/a.jpg beside",
         [](const testsupport::TempDir& dir) {
             std::filesystem::create_directory(dir / "sub");
             dir.Write("a.jpg");
             dir.Write("sub" + std::string(sys::kPathSeparator) + "inner.jpg", "inner");
             dir.Write("sub" + std::string(sys::kPathSeparator) + "a.jpg", "sub a");
             return Choice{{Whole(dir, "sub", "inner.jpg"), Whole(dir, "", "a.jpg")}, ""};
         },
         true,
         {},
         kSeveralFolders,
         {}},
        {"a path cut short beside its twin",
         [](const testsupport::TempDir& dir) {
             const std::string name(40, 'k');
             dir.Write(name + ".jpg");
             dir.Write(name + ".jp");
             dir.Write("b.jpg");
             return Choice{{Item(dir / (name + ".jp"), name + ".jpg"), Whole(dir, "", "b.jpg")},
                           ""};
         },
         false,
         {"b.jpg"},
         LeftOutMessage(1, {Cut(1)}),
         Files{{std::string(40, 'k') + ".jpg", Content(std::string(40, 'k') + ".jpg")},
               {std::string(40, 'k') + ".jp", Content(std::string(40, 'k') + ".jp")},
               {"n0000.jpg", Content("b.jpg")}}},
        {"every path cut: no choice",
         [](const testsupport::TempDir& dir) {
             dir.Write("c.jpg");
             dir.Write("c.jp");
             return Choice{{Item(dir / "c.jp", "c.jpg")}, ""};
         },
         true,
         {},
         LeftOutMessage(1, {Cut(1)}),
         {}},
        {"a final dot or space beside the twins",
         [](const testsupport::TempDir& dir) {
             for (const char* name : {"t.jpg", "s.jpg", "u.jpg"})
                 dir.Write(name);
             // Win32 cannot make these names; on POSIX they are files of their own.
             if (!OnWindows()) {
                 dir.Write("t.jpg.");
                 dir.Write("s.jpg ");
             }
             return Choice{
                 {Whole(dir, "", "t.jpg."), Whole(dir, "", "s.jpg "), Whole(dir, "", "u.jpg")}, ""};
         },
         false,
         OnWindows() ? std::vector<std::string>{"u.jpg"}
                     : std::vector<std::string>{"s.jpg ", "t.jpg.", "u.jpg"},
         OnWindows() ? LeftOutMessage(2, {Trailing(2)}) : "",
         OnWindows() ? Files{{"t.jpg", Content("t.jpg")},
                             {"s.jpg", Content("s.jpg")},
                             {"n0000.jpg", Content("u.jpg")}}
                     : Files{{"t.jpg", Content("t.jpg")},
                             {"s.jpg", Content("s.jpg")},
                             {"n0000.jpg", Content("s.jpg ")},
                             {"n0001.jpg", Content("t.jpg.")},
                             {"n0002.jpg", Content("u.jpg")}}},
        {"one file whose path is exactly the limit: the run's doubled separator is past it",
         [](const testsupport::TempDir& dir) {
             const std::string deep = DeepFolder(dir, static_cast<size_t>(sys::kMaxPathBytes), 40);
             const std::string twin = std::string(35, 'q') + ".jpg"; // 39 bytes
             dir.Write(deep + sys::kPathSeparator + twin + "x");
             dir.Write(deep + sys::kPathSeparator + twin);
             return Choice{{Whole(dir, deep, twin + "x")}, deep};
         },
         false,
         {},
         LeftOutMessage(1, {TooLong(1)}),
         {}},
        {"two files, one path exactly the limit: listed and renamed",
         [](const testsupport::TempDir& dir) {
             const std::string deep = DeepFolder(dir, static_cast<size_t>(sys::kMaxPathBytes), 40);
             const std::string name = std::string(36, 'r') + ".jpg"; // 40 bytes
             dir.Write(deep + sys::kPathSeparator + name, "long one");
             dir.Write(deep + sys::kPathSeparator + "a.jpg", "short one");
             dir.Write(deep + sys::kPathSeparator + name.substr(0, 39), "its twin");
             return Choice{{Whole(dir, deep, name), Whole(dir, deep, "a.jpg")}, deep};
         },
         false,
         {"a.jpg", std::string(36, 'r') + ".jpg"},
         "",
         Files{{"n0000.jpg", "short one"},
               {"n0001.jpg", "long one"},
               {std::string(36, 'r') + ".jp", "its twin"}}},
        {"a path one byte past the limit beside one that fits once the run doubles its "
         "separator",
         [](const testsupport::TempDir& dir) {
             const std::string deep = DeepFolder(dir, static_cast<size_t>(sys::kMaxPathBytes), 40);
             const std::string name = std::string(35, 'w') + ".jpg"; // 39 bytes
             dir.Write(deep + sys::kPathSeparator + name, "fits");
             // One byte more cannot be made on every system; the picker reports it anyway.
             return Choice{{Whole(dir, deep, name + "xy"), Whole(dir, deep, name)}, deep};
         },
         false,
         {std::string(35, 'w') + ".jpg"},
         LeftOutMessage(1, {TooLong(1)}),
         Files{{"n0000.jpg", "fits"}}},
    };

    for (const Case& c : cases) {
        model::Reset();
        testsupport::TempDir dir;
        const Choice choice = c.make(dir);
        const Files before = dir.Files(choice.subfolder);
        const Files everything = AllFiles(dir);

        // An earlier choice, and a run's result, that a refused choice must leave alone.
        Browse(PhotoFolder(), {"earlier.gif", "other.gif"});
        dialog.m_listRenamed.AddString("trip0000.gif");
        const std::vector<std::string> texts = {Text(IDC_DIRECTORY), Text(IDC_SELECTED_COUNT),
                                                Text(IDC_EXT_NAME)};
        const std::vector<std::string> selected = Entries(IDC_SELECTED_LIST);
        const std::vector<std::string> renamed = Entries(IDC_RENAMED_LIST);

        model::PickItems(choice.items);
        model::Click(dialog, IDC_BROWSE);

        const std::vector<std::string> expectedMessages =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(Messages(), expectedMessages) << c.what;
        if (c.refused) {
            EXPECT_EQ((std::vector<std::string>{Text(IDC_DIRECTORY), Text(IDC_SELECTED_COUNT),
                                                Text(IDC_EXT_NAME)}),
                      texts)
                << c.what;
            EXPECT_EQ(Entries(IDC_SELECTED_LIST), selected) << c.what;
            EXPECT_EQ(Entries(IDC_RENAMED_LIST), renamed) << c.what;
            EXPECT_EQ(dialog.m_nSelectedCount, 2) << c.what;
            EXPECT_EQ(AllFiles(dir), everything) << c.what;
            continue;
        }
        EXPECT_EQ(Entries(IDC_SELECTED_LIST), c.entries) << c.what;
        EXPECT_EQ(dialog.m_nSelectedCount, static_cast<int>(c.entries.size())) << c.what;
        EXPECT_EQ(Text(IDC_SELECTED_COUNT), std::to_string(c.entries.size())) << c.what;
        EXPECT_TRUE(Entries(IDC_RENAMED_LIST).empty()) << c.what;

        model::MessageBoxes().clear();
        Set(IDC_HEADER, "n");
        model::Click(dialog, IDC_START_CHANGE);
        EXPECT_TRUE(Messages().empty()) << c.what << ": the run failed";
        EXPECT_EQ(dir.Files(choice.subfolder), c.after.empty() ? before : c.after) << c.what;
    }
}

// The names the selection buffer has no room for are counted in the same message, with the
// names left out for other reasons.
TEST_F(BrowseTest, NamesTheBufferCannotHoldAreCountedWithTheOthers) {
    const std::string folder = PhotoFolder();
    const size_t size = CMultiFileDialog::kFileBufferSize;
    std::vector<std::string> names;
    // Names of 200 bytes with their zeros, 10 more than fit.
    const size_t fit = (size - folder.size() - 1 - 1) / 201;
    for (size_t i = 0; i < fit + 10; ++i) {
        char number[32];
        std::snprintf(number, sizeof(number), "%06zu", i);
        names.push_back(std::string(number) + std::string(190, 'x') + ".jpg");
    }
    names[3].back() = '.';
    std::vector<PickedItem> items;
    for (const std::string& name : names)
        items.push_back(Item(folder + sys::kPathSeparator + name, name));
    items.push_back(Item(folder + sys::kPathSeparator + "cut.jp", "cut.jpg"));
    model::PickItems(items);
    model::Click(dialog, IDC_BROWSE);

    const bool windows = OnWindows();
    const size_t listed = fit - (windows ? 1 : 0);
    EXPECT_EQ(Entries(IDC_SELECTED_LIST).size(), listed);
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), std::to_string(listed));
    std::vector<std::string> lines = {Cut(1)};
    if (windows)
        lines.push_back(Trailing(1));
    lines.push_back(Overflow(10));
    EXPECT_EQ(Messages(), std::vector<std::string>{LeftOutMessage(windows ? 12 : 11, lines)});
}

// 2,400 names pasted into a picker whose name box keeps 30,000 characters, as Wine's does: the
// box holds 2,307 whole names and "n02307.j", and the picker reports the file of that cut
// name. It is left out and counted, its file and the file the user meant keep their names,
// and the extension name comes from the last listed name, not from the cut one.
TEST_F(BrowseTest, TheLastNameOfAChoiceThatFillsTheNameBoxIsLeftOut) {
    testsupport::TempDir dir;
    std::vector<std::string> reported;
    for (int i = 0; i < 2307; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "n%05d.jpg", i);
        dir.Write(name, std::string("photo ") + name);
        reported.push_back(name);
    }
    dir.Write("n02307.jpg", "the photo whose name was cut");
    dir.Write("n02307.j", "a file named like the cut name");
    reported.push_back("n02307.j");

    model::SetNameBoxLimit(30000);
    Browse(dir.path(), reported);

    const std::vector<std::string> listed(reported.begin(), reported.end() - 1);
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), listed);
    EXPECT_EQ(Text(IDC_SELECTED_COUNT), "2307");
    EXPECT_EQ(Text(IDC_EXT_NAME), "*.jpg");
    EXPECT_EQ(Messages(), std::vector<std::string>{LeftOutMessage(1, {NameBoxCut(1)})});

    model::MessageBoxes().clear();
    Set(IDC_HEADER, "t");
    model::Click(dialog, IDC_START_CHANGE);
    EXPECT_TRUE(Messages().empty());
    const Files after = dir.Files();
    EXPECT_EQ(after.size(), 2309u);
    EXPECT_EQ(after.at("n02307.jpg"), "the photo whose name was cut");
    EXPECT_EQ(after.at("n02307.j"), "a file named like the cut name");
    EXPECT_EQ(after.at("t0000.jpg"), "photo n00000.jpg");
    EXPECT_EQ(after.at("t2306.jpg"), "photo n02306.jpg");
}

} // namespace
} // namespace browsetest
