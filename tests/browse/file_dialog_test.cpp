// The picker classes: the selection buffer in the system's format with its overflow rule,
// the results read back from it, the filter split and CMultiFileDialog's own buffer.
#include "browse_fixture.h"

#include "dialog/multi_file_dialog.h"
#include "platform/filedialog.h"

#include <string>
#include <vector>

namespace browsetest {
namespace {

// Texts joined by zero bytes, as the buffer holds them, with the closing zero.
std::string Zeroed(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += text + '\0';
    return joined + '\0';
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder + (filedialog::IsRootFolder(folder.c_str()) ? "" : sys::kPathSeparator) + name;
}

TEST(SelectionBuffer, HoldsTheChoiceInTheSystemsFormatWithTheOverflowRule) {
    const std::string sep = sys::kPathSeparator;
    const std::string folder = PhotoFolder();
    const std::string root = RootFolder();
    const std::string single = Join(folder, "a.jpg");
    struct Case {
        const char* what;
        std::string prefix; // what comes before each name in its path
        std::vector<std::string> names;
        size_t size;
        int stored;
        std::string bytes;
    };
    const Case cases[] = {
        {"one file", folder + sep, {"a.jpg"}, 100, 1, Zeroed({single})},
        {"one file, exactly room", folder + sep, {"a.jpg"}, single.size() + 2, 1, Zeroed({single})},
        {"one file, no room", folder + sep, {"a.jpg"}, single.size() + 1, 0, std::string(1, '\0')},
        {"several", folder + sep, {"b.jpg", "a.jpg"}, 100, 2, Zeroed({folder, "b.jpg", "a.jpg"})},
        {"several at the root", root, {"a.jpg", "b.jpg"}, 100, 2, Zeroed({root, "a.jpg", "b.jpg"})},
        // "bbbb" needs five bytes where four are left with the closing zero kept back; "c"
        // still fits after it.
        {"overflow skips a name and tries the next",
         folder + sep,
         {"aa", "bbbb", "c"},
         folder.size() + 1 + 3 + 2 + 1,
         2,
         Zeroed({folder, "aa", "c"})},
        {"no name fits",
         folder + sep,
         {"aaaa", "bbbb"},
         folder.size() + 4,
         0,
         std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.size, '#');
        uint16_t offset = 99;
        const std::vector<CString> names(c.names.begin(), c.names.end());
        EXPECT_EQ(filedialog::WriteSelection(c.prefix.c_str(), names, buffer.data(), buffer.size(),
                                             &offset),
                  c.stored)
            << c.what;
        EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes) << c.what;
        if (c.stored == 0)
            EXPECT_EQ(offset, 0) << c.what;
        else if (c.names.size() == 1)
            EXPECT_EQ(offset, folder.size() + 1) << c.what;
        else
            EXPECT_EQ(offset, c.bytes.find('\0') + 1) << c.what;
    }
}

// The names as the box holds them: "a" "b" ..., quoted with one space between (one name
// alone is not quoted), within two characters of the limit fill it. A box that the picker
// sizes for the selection buffer holds whole every list of names the buffer can hold, so a
// choice of thousands of short names is never cut there; a box of 32,767 characters (Qt's
// own) cut them.
TEST(NameBox, NamesThatReachTheLimitFillIt) {
    const size_t room = filedialog::NameBoxRoom(CMultiFileDialog::kFileBufferSize);
    // The most names the buffer holds: one byte each, with its zero, after the root folder "/"
    // and its zero, and the closing zero.
    const size_t mostNames = (CMultiFileDialog::kFileBufferSize - 3) / 2;
    struct Case {
        const char* what;
        std::vector<size_t> lengths;
        size_t limit;
        bool fills;
    };
    const Case cases[] = {
        {"no limit", {30000, 30000}, 0, false},
        {"no names", {}, 10, false},
        {"one name two short of the limit", {98}, 100, true},
        {"one name three short", {97}, 100, false},
        {"two names: 3 + 4 + two quotes each + a space = 12", {3, 4}, 14, true},
        {"two names, one more character of room", {3, 4}, 15, false},
        // 2,307 names of 10 characters: 29,990 in the box.
        {"2,307 whole names in a box of 30,000", std::vector<size_t>(2307, 10), 30000, false},
        {"and the cut 2,308th of 8 characters",
         [] {
             std::vector<size_t> lengths(2307, 10);
             lengths.push_back(8);
             return lengths;
         }(),
         30000, true},
        {"2,400 names of 10 characters: 31,199", std::vector<size_t>(2400, 10), 30000, true},
        {"3,000 names of 10 characters: 38,999 in a box of 32,767", std::vector<size_t>(3000, 10),
         32767, true},
        {"3,000 names of 10 characters in the buffer's box", std::vector<size_t>(3000, 10), room,
         false},
        {"5,000 names of 9 characters: 59,999", std::vector<size_t>(5000, 9), room, false},
        {"a pasted text of 38,999 characters", {38999}, room, false},
        {"as many one-byte names as the buffer holds", std::vector<size_t>(mostNames, 1), room,
         false},
        {"a text two short of the buffer's box", {room - 2}, room, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filedialog::FillsNameBox(filedialog::NameBoxCharacters(c.lengths), c.limit),
                  c.fills)
            << c.what;
}

// The picker's items are split once, at each one's own name: a path that does not end in it
// is left out and counted, and files of several folders are no choice at all.
TEST(FileDialog, PathsAreCheckedAgainstTheItemsOwnNames) {
    model::Reset();
    const std::string folder = PhotoFolder();
    const std::string sep = sys::kPathSeparator;
    const std::string sub = folder + sep + "sub";
    struct Case {
        const char* what;
        std::vector<PickedItem> items;
        intptr_t result;
        bool severalFolders;
        int cut;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"whole paths",
         {{Join(folder, "a.jpg").c_str(), "a.jpg"}, {Join(folder, "b.jpg").c_str(), "b.jpg"}},
         IDOK,
         false,
         0,
         {Join(folder, "a.jpg"), Join(folder, "b.jpg")}},
        {"a path cut inside its name",
         {{Join(folder, "a.jpg").c_str(), "a.jpg"}, {Join(folder, "kkk.jp").c_str(), "kkk.jpg"}},
         IDOK,
         false,
         1,
         {Join(folder, "a.jpg")}},
        {"a name that only ends the path",
         {{Join(folder, "xa.jpg").c_str(), "a.jpg"}, {Join(folder, "b.jpg").c_str(), "b.jpg"}},
         IDOK,
         false,
         1,
         {Join(folder, "b.jpg")}},
        {"every path cut", {{Join(folder, "kkk.jp").c_str(), "kkk.jpg"}}, IDCANCEL, false, 1, {}},
        {"two folders",
         {{Join(folder, "a.jpg").c_str(), "a.jpg"}, {Join(sub, "a.jpg").c_str(), "a.jpg"}},
         IDCANCEL,
         true,
         0,
         {}},
        {"two folders, one path cut",
         {{Join(folder, "a.jpg").c_str(), "a.jpg"},
          {Join(folder, "b.jp").c_str(), "b.jpg"},
          {Join(sub, "c.jpg").c_str(), "c.jpg"}},
         IDCANCEL,
         true,
         1,
         {}},
    };
    for (const Case& c : cases) {
        CMultiFileDialog picker(TRUE, nullptr, nullptr, 0x206, nullptr, nullptr);
        model::PickItems(c.items);
        EXPECT_EQ(picker.DoModal(), c.result) << c.what;
        EXPECT_EQ(picker.SpansSeveralFolders(), c.severalFolders) << c.what;
        EXPECT_EQ(picker.GetLeftOutCounts().cut, c.cut) << c.what;
        std::vector<std::string> paths;
        for (POSITION position = picker.GetStartPosition(); position != nullptr;)
            paths.push_back(picker.GetNextPathName(position).str());
        EXPECT_EQ(paths, c.paths) << c.what;
    }
}

TEST(FileDialog, ResultsAreReadBackAsTheToolkitGivesThem) {
    model::Reset();
    const std::string sep = sys::kPathSeparator;
    struct Case {
        const char* what;
        std::string folder;
        std::vector<std::string> names;
        std::string pathName;
        std::string fileName;
        std::vector<std::string> paths;
    };
    const std::string folder = PhotoFolder();
    const std::string root = RootFolder();
    const Case cases[] = {
        {"one file", folder, {"a.jpg"}, folder + sep + "a.jpg", "a.jpg", {folder + sep + "a.jpg"}},
        {"one file at the root", root, {"a.jpg"}, root + "a.jpg", "a.jpg", {root + "a.jpg"}},
        {"several",
         folder,
         {"b.jpg", "a.jpg"},
         folder,
         "",
         {folder + sep + "b.jpg", folder + sep + "a.jpg"}},
        {"several at the root",
         root,
         {"b.jpg", "a.jpg"},
         root,
         "",
         {root + "b.jpg", root + "a.jpg"}},
    };
    for (const Case& c : cases) {
        CMultiFileDialog picker(TRUE, nullptr, nullptr, 0x206, "All|*.*|", nullptr);
        model::PickFiles(c.folder.c_str(), Names(c.names));
        ASSERT_EQ(picker.DoModal(), IDOK) << c.what;
        EXPECT_EQ(picker.GetOFN().lpstrFile, picker.m_pszFileBuffer) << c.what;
        EXPECT_EQ(picker.GetOFN().nMaxFile, 404800u) << c.what;
        EXPECT_EQ(picker.GetPathName().str(), c.pathName) << c.what;
        EXPECT_EQ(picker.GetFileName().str(), c.fileName) << c.what;
        std::vector<std::string> paths;
        POSITION position = picker.GetStartPosition();
        ASSERT_NE(position, nullptr) << c.what;
        while (position != nullptr && paths.size() < 10)
            paths.push_back(picker.GetNextPathName(position).str());
        EXPECT_EQ(paths, c.paths) << c.what;
    }
}

TEST(FileDialog, TheToolkitsOwnBufferTakesOnlyWhatFits) {
    model::Reset();
    const std::string folder = PhotoFolder();
    CFileDialog picker(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, nullptr);
    EXPECT_EQ(picker.GetOFN().nMaxFile, 260u);
    model::PickPath(Join(folder, std::string(300, 'a')).c_str());
    EXPECT_EQ(picker.DoModal(), IDCANCEL) << "a path that cannot fit is no choice";
    EXPECT_EQ(picker.GetStartPosition(), nullptr);

    // Names of 100 bytes: two fit in 260 bytes after the folder, the third does not.
    std::vector<std::string> names;
    for (char c : {'a', 'b', 'c'})
        names.push_back(std::string(100, c));
    model::PickFiles(folder.c_str(), Names(names));
    ASSERT_EQ(picker.DoModal(), IDOK);
    std::vector<std::string> paths;
    for (POSITION position = picker.GetStartPosition(); position != nullptr;)
        paths.push_back(picker.GetNextPathName(position).str());
    EXPECT_EQ(paths, (std::vector<std::string>{Join(folder, names[0]), Join(folder, names[1])}));
}

TEST(FileDialog, TypeInForceAndOwnerComeFromTheRecord) {
    model::Reset();
    CDialog parent(0);
    int owner = 0;
    parent.m_hWnd = &owner;
    CFileDialog picker(TRUE, nullptr, nullptr, 0, "A|*.a|B|*.b|", &parent);
    for (const auto& [index, inForce] : {std::pair{0u, 0}, {1u, 0}, {2u, 1}, {3u, 0}}) {
        picker.GetOFN().nFilterIndex = index;
        model::CancelPicker();
        EXPECT_EQ(picker.DoModal(), IDCANCEL);
        EXPECT_EQ(model::PickerRequests().back().fileTypeIndex, inForce) << index;
        EXPECT_EQ(model::PickerRequests().back().owner, &owner);
    }
    parent.m_hWnd = nullptr;
}

TEST(FileDialog, FilterTextIsSplitIntoTypes) {
    using Types = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Types types;
    };
    const Case cases[] = {
        {"", {}},
        {"Images|*.jpg;*.png|", {{"Images", "*.jpg;*.png"}}},
        {"A|*.a|B|*.b|", {{"A", "*.a"}, {"B", "*.b"}}},
        {"A|*.a", {{"A", "*.a"}}},
        {"A|*.a|B", {{"A", "*.a"}}},
        {"|*.gif|", {{"*.gif", "*.gif"}}},
        {"Text||All|*.*|", {{"All", "*.*"}}},
        {"||||A|*.a|", {{"A", "*.a"}}},
    };
    for (const Case& c : cases) {
        Types types;
        for (const PickerFileType& type : filedialog::SplitFilter(c.text))
            types.emplace_back(type.description.str(), type.pattern.str());
        EXPECT_EQ(types, c.types) << c.text;
    }
}

// Code page 932: "ポ" is 0x83 0x7C, "ソ" 0x83 0x5C and "表" 0x95 0x5C; their second bytes are
// "|" and "\".
TEST(FileDialog, ASecondByteNeverSplitsAFilterOrAPath) {
    const DoubleByteCodePage codePage;
    if (!codePage.InForce())
        GTEST_SKIP() << codePage.Why();
    const std::vector<PickerFileType> types = filedialog::SplitFilter("\x83\x7C|*.x|");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].description, "\x83\x7C");
    EXPECT_EQ(types[0].pattern, "*.x");

    model::Reset();
    const std::string folder = OnWindows() ? "C:\\\x95\x5C" : "/\x95\x5C";
    const std::string sep = sys::kPathSeparator;
    CMultiFileDialog picker(TRUE, nullptr, nullptr, 0x206, nullptr, nullptr);
    model::PickPath((folder + sep + "\x83\x5C.jpg").c_str());
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetFileName(), "\x83\x5C.jpg");

    model::PickFiles(folder.c_str(), Names({"\x83\x5C.jpg", "b.jpg"}));
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetPathName().str(), folder);
    POSITION position = picker.GetStartPosition();
    EXPECT_EQ(picker.GetNextPathName(position).str(), folder + sep + "\x83\x5C.jpg");
}

TEST_F(BrowseTest, ANameEndingInADoubleByteCharactersSecondByteIsKeptWhole) {
    const DoubleByteCodePage codePage;
    if (!codePage.InForce())
        GTEST_SKIP() << codePage.Why();
    const std::string sep = sys::kPathSeparator;
    const std::string folder = PhotoFolder() + sep + "\x95\x5C";
    model::PickPath((folder + sep + "\x83\x5C").c_str());
    model::Click(dialog, IDC_BROWSE);
    EXPECT_EQ(Text(IDC_DIRECTORY), folder + sep);
    EXPECT_EQ(Entries(IDC_SELECTED_LIST), std::vector<std::string>{"\x83\x5C"});
    EXPECT_EQ(Text(IDC_EXT_NAME), "*\x83\x5C");
}

TEST(MultiFileDialog, OwnsAZeroStartedBufferAndNamesItsClass) {
    const CRuntimeClass* cls = RUNTIME_CLASS(CMultiFileDialog);
    EXPECT_STREQ(cls->m_lpszClassName, "CMultiFileDialog");
    EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CFileDialog));
    EXPECT_EQ(cls->m_pfnCreateObject, nullptr) << "no dynamic creation";
    EXPECT_TRUE(cls->IsDerivedFrom(RUNTIME_CLASS(CDialog)));

    CMultiFileDialog picker(TRUE, nullptr, nullptr, 0x206, nullptr, nullptr);
    EXPECT_EQ(picker.GetRuntimeClass(), cls);
    ASSERT_NE(picker.m_pszFileBuffer, nullptr);
    EXPECT_EQ(picker.m_pszFileBuffer[0], '\0');
    EXPECT_EQ(picker.GetOFN().Flags, 0x206u);
}

} // namespace
} // namespace browsetest
