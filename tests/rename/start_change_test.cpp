// The rename run behind "Start Change", on the model backend over real temporary folders.
// Every file has content of its own, so a file that was overwritten or renamed to the wrong
// name shows in the folder's listing.
#include "run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using renametest::FailureMessage;
using renametest::Files;
using renametest::Renamed;
using renametest::Session;
using renametest::Untouched;

const std::string kSep = sys::kPathSeparator;

// Three files, handed over in the picker's order; the selection list sorts them, so a.jpg
// gets the first serial.
const std::vector<std::string> kPicked = {"c.jpg", "a.jpg", "b.jpg"};
const std::vector<std::string> kSorted = {"a.jpg", "b.jpg", "c.jpg"};

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// What an earlier run left in the result list, the renamed count and the bar, which a refused
// run must leave as it is.
void ShowAnEarlierRun(Session& s) {
    s.Set(IDC_RENAMED_COUNT, "earlier");
    s.dialog.m_listRenamed.AddString("from an earlier run");
    s.dialog.m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 10));
    s.dialog.m_progress.SendMessage(PBM_SETPOS, 4);
}

// A refused run: kSorted as they were, no "new" folder, and the earlier run still shown.
void ExpectNothingChanged(const Session& s) {
    EXPECT_EQ(s.Folder(), Untouched(kSorted));
    EXPECT_FALSE(testsupport::Exists(s.Path("new")));
    EXPECT_EQ(s.Results(), std::vector<std::string>{"from an earlier run"});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "earlier");
    EXPECT_EQ(s.Bar().rangeHigh, 10);
    EXPECT_EQ(s.Bar().pos, 4);
}

struct NumberedCase {
    const char* what;
    const char* header;
    const char* start;
    int threeDigits;
    const char* extName;
    std::vector<std::string> newNames; // of a.jpg, b.jpg and c.jpg
};

const NumberedCase kNumberedCases[] = {
    {"defaults", "trip", "0", 0, "*.jpg", {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}},
    {"three digits from 1", "trip", "1", 1, "*.jpg", {"trip001.jpg", "trip002.jpg", "trip003.jpg"}},
    {"negative start", "trip", "-5", 0, "*.jpg", {"trip00-5.jpg", "trip00-4.jpg", "trip00-3.jpg"}},
    {"digits then letters",
     "trip",
     "12abc",
     0,
     "*.jpg",
     {"trip0012.jpg", "trip0013.jpg", "trip0014.jpg"}},
    {"no leading digits",
     "trip",
     "abc",
     0,
     "*.jpg",
     {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}},
    {"empty start", "trip", "", 0, "*.jpg", {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}},
    {"blanks and a sign",
     "trip",
     " +7",
     0,
     "*.jpg",
     {"trip0007.jpg", "trip0008.jpg", "trip0009.jpg"}},
    {"nine bytes, the longest start; serials wrap past 9999",
     "trip",
     "000009998",
     0,
     "*.jpg",
     {"trip9998.jpg", "trip9999.jpg", "trip0000.jpg"}},
    {"empty header", "", "0", 0, "*.jpg", {"0000.jpg", "0001.jpg", "0002.jpg"}},
    {"*.jpeg", "p", "0", 0, "*.jpeg", {"p0000.jpeg", "p0001.jpeg", "p0002.jpeg"}},
    {"7-byte extension name: 6 bytes pass",
     "p",
     "0",
     0,
     "*.abcde",
     {"p0000.abcde", "p0001.abcde", "p0002.abcde"}},
    {"8-byte extension name: .jpg instead",
     "p",
     "0",
     0,
     "*.abcdef",
     {"p0000.jpg", "p0001.jpg", "p0002.jpg"}},
    {"one byte: no extension", "p", "0", 0, "*", {"p0000", "p0001", "p0002"}},
    {"empty: no extension", "p", "0", 0, "", {"p0000", "p0001", "p0002"}},
    {"no star: the dot is dropped", "p", "0", 0, ".jpg", {"p0000jpg", "p0001jpg", "p0002jpg"}},
};

TEST(StartChange, NumberedRunRenamesEveryFileInTheListsOrder) {
    for (const NumberedCase& c : kNumberedCases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_HEADER, c.header);
        s.Set(IDC_START_NUMBER, c.start);
        s.Set(IDC_EXT_NAME, c.extName);
        if (c.threeDigits)
            model::Click(s.dialog, IDC_THREE_DIGITS);

        s.Start();

        EXPECT_EQ(s.Folder(), Renamed(kSorted, c.newNames));
        EXPECT_EQ(Sorted(s.Results()), Sorted(c.newNames));
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "3");
        EXPECT_EQ(s.Bar().rangeLow, 0);
        EXPECT_EQ(s.Bar().rangeHigh, 3);
        EXPECT_EQ(s.Bar().step, 1);
        EXPECT_EQ(s.Bar().pos, 3);
        EXPECT_TRUE(s.Messages().empty());
        EXPECT_EQ(s.dialog.m_strHeader, c.header);
        EXPECT_EQ(s.dialog.m_strExtText, c.extName);
        // The selection list still holds the old names.
        EXPECT_EQ(model::Entries(s.dialog, IDC_SELECTED_LIST).size(), 3u);
    }
}

TEST(StartChange, AStartNumberOfTenBytesOrMoreChangesNothing) {
    for (const char* start : {"1234567890", "0000000001", "12345678901234567890"}) {
        SCOPED_TRACE(start);
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_HEADER, "trip");
        s.Set(IDC_START_NUMBER, start);
        ShowAnEarlierRun(s);
        model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        ASSERT_EQ(s.Messages().size(), 1u);
        EXPECT_NE(s.Messages()[0].find("9 バイト"), std::string::npos) << s.Messages()[0];
        EXPECT_EQ(model::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION));
        ExpectNothingChanged(s);
        EXPECT_TRUE(s.dialog.m_strHeader.IsEmpty());
    }
}

// A text with a character the code page cannot hold reads, through the system's plain
// conversion, as a look-alike that names other files: the folder "café" as "cafe", the header
// "¥" as "\\". Each look-alike here would give a run that changes files; the run refuses it
// whole, with one message naming the first such field in the dialog's order.
TEST(StartChange, ATextTheCodePageCannotHoldChangesNothing) {
    struct Inexact {
        int id;
        const char* lookAlike; // empty for the working folder: the folder itself
    };
    struct Case {
        const char* what;
        std::vector<Inexact> inexact;
        const char* label;
    };
    const Case cases[] = {
        {"working folder", {{IDC_DIRECTORY, ""}}, testsupport::kDirectoryLabel},
        {"header", {{IDC_HEADER, "trip"}}, testsupport::kHeaderLabel},
        {"start number", {{IDC_START_NUMBER, "1"}}, testsupport::kStartNumberLabel},
        {"extension name", {{IDC_EXT_NAME, "*.png"}}, testsupport::kExtNameLabel},
        {"header and extension name: the first is named",
         {{IDC_EXT_NAME, "*.png"}, {IDC_HEADER, "trip"}},
         testsupport::kHeaderLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_HEADER, "trip");
        ShowAnEarlierRun(s);
        s.dialog.m_strHeader = "before";
        s.dialog.m_strExtText = "*.before";
        model::Click(s.dialog, IDC_COPY_RENAME);
        for (const Inexact& field : c.inexact)
            model::TypeInexact(s.dialog, field.id,
                               *field.lookAlike ? field.lookAlike : s.dir.path().c_str());

        s.Start();

        EXPECT_EQ(s.Messages(),
                  std::vector<std::string>{testsupport::UnrepresentableTextMessage(c.label)});
        ASSERT_EQ(model::MessageBoxes().size(), 1u);
        EXPECT_EQ(model::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONINFORMATION));
        ExpectNothingChanged(s);
        EXPECT_EQ(s.dialog.m_strHeader, "before");
        EXPECT_EQ(s.dialog.m_strExtText, "*.before");
        EXPECT_EQ(model::Entries(s.dialog, IDC_SELECTED_LIST).size(), 3u);
    }
}

TEST(StartChange, ExtensionOnlyKeepsEachNameUpToItsFirstDot) {
    Session s;
    const std::vector<std::string> names = {"README", "IMG_0001.JPG", "NOTES", "archive.tar.gz"};
    s.Make(names);
    s.Select(names);
    // Header, start number and width play no part here.
    s.Set(IDC_HEADER, "ignored");
    s.Set(IDC_START_NUMBER, "5");
    model::Click(s.dialog, IDC_THREE_DIGITS);
    model::Click(s.dialog, IDC_EXT_ONLY);

    s.Start();

    // In list order: archive.tar.gz, IMG_0001.JPG, NOTES, README. The second name without a
    // dot fails, since ".jpg" stands already.
    Files expected = Renamed({"archive.tar.gz", "IMG_0001.JPG", "NOTES", "README"},
                             {"archive.jpg", "IMG_0001.jpg", ".jpg", "README"});
    EXPECT_EQ(renametest::FoldNamesWhereCaseIsIgnored(s.Folder()),
              renametest::FoldNamesWhereCaseIsIgnored(expected));
    EXPECT_EQ(Sorted(s.Results()), Sorted({".jpg", ".jpg", "IMG_0001.jpg", "archive.jpg"}));
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage(".jpg")});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "3");
    EXPECT_EQ(s.Bar().pos, 3);
}

TEST(StartChange, ExtensionOnlyInCopyModeRenamesInPlaceAndStillMakesTheDestination) {
    Session s;
    s.Make({"archive.tar.gz", "photo.JPEG"});
    s.Select({"photo.JPEG", "archive.tar.gz"});
    s.Set(IDC_EXT_NAME, "*.png");
    model::Click(s.dialog, IDC_EXT_ONLY);
    model::Click(s.dialog, IDC_COPY_RENAME);

    s.Start();

    EXPECT_EQ(s.Folder(), Renamed({"archive.tar.gz", "photo.JPEG"}, {"archive.png", "photo.png"}));
    ASSERT_TRUE(testsupport::Exists(s.Path("new")));
    EXPECT_TRUE(s.Folder("new").empty());
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "2");
    EXPECT_TRUE(s.Messages().empty());
}

TEST(StartChange, CopyModeCopiesIntoNewAndLeavesTheOriginals) {
    Session s;
    s.Make(kSorted);
    s.Select(kPicked);
    s.Set(IDC_HEADER, "trip");
    model::Click(s.dialog, IDC_COPY_RENAME);

    s.Start();

    EXPECT_EQ(s.Folder(), Untouched(kSorted));
    EXPECT_EQ(s.Folder("new"), Renamed(kSorted, {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}));
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "3");
    EXPECT_EQ(s.Bar().pos, 3);
    EXPECT_TRUE(s.Messages().empty());

    // A second run with the same settings copies nothing over the first copies: its first
    // copy fails, and the count keeps the first run's text.
    s.Start();
    EXPECT_EQ(s.Folder("new"), Renamed(kSorted, {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"}));
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0000.jpg")});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "3");
    EXPECT_EQ(s.Results(), std::vector<std::string>{"trip0000.jpg"});
    EXPECT_EQ(s.Bar().pos, 0);
}

TEST(StartChange, CopyModeKeepsAnExistingDestinationFileAndStopsThere) {
    Session s;
    s.Make(kSorted);
    s.Select(kPicked);
    s.Set(IDC_HEADER, "trip");
    model::Click(s.dialog, IDC_COPY_RENAME);
    ASSERT_EQ(sys::_mkdir(s.Path("new").c_str()), 0);
    const std::string kept("kept byte for byte\0\xff\r\n", 22);
    s.dir.Write("new" + kSep + "trip0001.jpg", kept);

    s.Start();

    EXPECT_EQ(s.Folder("new"),
              (Files{{"trip0000.jpg", Session::ContentOf("a.jpg")}, {"trip0001.jpg", kept}}));
    EXPECT_EQ(s.Folder(), Untouched(kSorted));
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0001.jpg")});
    EXPECT_EQ(s.Results(), (std::vector<std::string>{"trip0000.jpg", "trip0001.jpg"}));
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "1");
    EXPECT_EQ(s.Bar().pos, 1);
}

TEST(StartChange, CopyModeUsesThePresetDestinationAndFailsWhenItCannotBeMade) {
    {
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.dialog.m_strCopyDest = s.Path("elsewhere").c_str();
        model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        EXPECT_EQ(s.Folder("elsewhere"), Renamed(kSorted, {"0000.jpg", "0001.jpg", "0002.jpg"}));
        EXPECT_FALSE(testsupport::Exists(s.Path("new")));
        EXPECT_TRUE(s.Messages().empty());
    }
    {
        // The folder is made one level deep only: a missing parent leaves it missing, and the
        // first copy into it fails.
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.dialog.m_strCopyDest = s.Path("missing" + kSep + "deeper").c_str();
        model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        EXPECT_FALSE(testsupport::Exists(s.Path("missing")));
        EXPECT_EQ(s.Folder(), Untouched(kSorted));
        EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("0000.jpg")});
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "");
        EXPECT_EQ(s.Bar().pos, 0);
    }
}

TEST(StartChange, AFailureAtEntryKStopsTheRunThere) {
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("k = " + std::to_string(k));
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_HEADER, "trip");
        s.Set(IDC_RENAMED_COUNT, "earlier");
        const std::vector<std::string> newNames = {"trip0000.jpg", "trip0001.jpg", "trip0002.jpg"};
        s.dir.Write(newNames[k], "already here");

        s.Start();

        Files expected;
        for (int i = 0; i < 3; ++i) {
            const std::string& name = i < k ? newNames[i] : kSorted[i];
            expected[name] = Session::ContentOf(kSorted[i]);
        }
        expected[newNames[k]] = "already here";
        EXPECT_EQ(s.Folder(), expected);
        EXPECT_EQ(s.Results(),
                  std::vector<std::string>(newNames.begin(), newNames.begin() + k + 1));
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), k == 0 ? "earlier" : std::to_string(k));
        EXPECT_EQ(s.Bar().pos, k);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage(newNames[k])});
        EXPECT_EQ(model::MessageBoxes().at(0).type, static_cast<UINT>(MB_ICONINFORMATION));
    }
}

TEST(StartChange, AMissingOldFileFailsAndASecondRunFindsTheOldNamesGone) {
    Session s;
    s.Make({"a.jpg", "c.jpg"});
    s.Select(kPicked);
    s.Set(IDC_HEADER, "trip");

    s.Start();

    EXPECT_EQ(s.Folder(), Renamed({"a.jpg", "c.jpg"}, {"trip0000.jpg", "c.jpg"}));
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("trip0001.jpg")});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "1");

    // The list still names a.jpg, which now bears its new name.
    s.Set(IDC_HEADER, "again");
    s.Start();
    EXPECT_EQ(s.Folder(), Renamed({"a.jpg", "c.jpg"}, {"trip0000.jpg", "c.jpg"}));
    EXPECT_EQ(s.Messages().back(), FailureMessage("again0000.jpg"));
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "1");
    EXPECT_EQ(s.Results(), std::vector<std::string>{"again0000.jpg"});
}

TEST(StartChange, TheWorkingFolderIsReadWhenTheRunStarts) {
    {
        // Edited after the files were chosen: the names are looked for in the folder now shown.
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        testsupport::TempDir other;
        for (const std::string& name : kSorted)
            other.Write(name, "other " + name);
        s.Set(IDC_DIRECTORY, other.path());

        s.Start();

        EXPECT_EQ(s.Folder(), Untouched(kSorted));
        EXPECT_EQ(other.Files(), (Files{{"0000.jpg", "other a.jpg"},
                                        {"0001.jpg", "other b.jpg"},
                                        {"0002.jpg", "other c.jpg"}}));
    }
    {
        // Ending in a separator, as after a single pick: the doubled separator is accepted.
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_DIRECTORY, s.dir.path() + kSep);
        model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        EXPECT_EQ(s.Folder("new"), Renamed(kSorted, {"0000.jpg", "0001.jpg", "0002.jpg"}));
        EXPECT_TRUE(s.Messages().empty());
    }
}

TEST(StartChange, AnEmptySelectionTouchesNoFile) {
    for (const int copy : {0, 1}) {
        SCOPED_TRACE(copy ? "copy mode" : "rename mode");
        Session s;
        s.Make(kSorted);
        s.Set(IDC_RENAMED_COUNT, "earlier");
        s.dialog.m_listRenamed.AddString("from an earlier run");
        s.dialog.m_progress.SendMessage(PBM_SETPOS, 40);
        if (copy)
            model::Click(s.dialog, IDC_COPY_RENAME);

        s.Start();

        EXPECT_EQ(s.Folder(), Untouched(kSorted));
        EXPECT_TRUE(s.Results().empty());
        EXPECT_EQ(s.Bar().pos, 0);
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "earlier");
        EXPECT_EQ(testsupport::Exists(s.Path("new")), copy == 1);
        EXPECT_TRUE(s.Messages().empty());
    }
}

TEST(StartChange, TheBarTakesTheLowSixteenBitsOfTheSelectedCount) {
    struct BarCase {
        int selectedCount;
        int rangeHigh;
        int endPos;
    };
    // The count of the last Browse, not of the list: past the bar's end it starts again.
    // Three entries over 0..2 step to 1, 2 and then 1 again, as the bar's own step goes.
    for (const BarCase& c : {BarCase{65536 + 3, 3, 3}, BarCase{65536 + 2, 2, 1}, BarCase{1, 1, 1},
                             BarCase{65536, 0, 0}}) {
        SCOPED_TRACE(c.selectedCount);
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.dialog.m_nSelectedCount = c.selectedCount;

        s.Start();

        EXPECT_EQ(s.Bar().rangeLow, 0);
        EXPECT_EQ(s.Bar().rangeHigh, c.rangeHigh);
        EXPECT_EQ(s.Bar().pos, c.endPos);
        EXPECT_EQ(s.Folder(), Renamed(kSorted, {"0000.jpg", "0001.jpg", "0002.jpg"}));
    }
}

TEST(StartChange, ThreeDigitsStopAfterAThousandFiles) {
    Session s;
    std::vector<std::string> names;
    for (int i = 0; i <= 1001; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "f%04d.dat", i);
        names.push_back(name);
    }
    s.Make(names);
    s.Select(names);
    s.Set(IDC_HEADER, "t");
    model::Click(s.dialog, IDC_THREE_DIGITS);

    s.Start();

    // Entry 1000 gets serial 000 again, whose file stands already.
    EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage("t000.jpg")});
    EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "1000");
    EXPECT_EQ(s.Results().size(), 1001u);
    EXPECT_EQ(s.Bar().pos, 1000);
    const Files after = s.Folder();
    EXPECT_EQ(after.size(), names.size());
    EXPECT_EQ(after.at("t000.jpg"), Session::ContentOf("f0000.dat"));
    EXPECT_EQ(after.at("t999.jpg"), Session::ContentOf("f0999.dat"));
    EXPECT_EQ(after.at("f1000.dat"), Session::ContentOf("f1000.dat"));
    EXPECT_EQ(after.at("f1001.dat"), Session::ContentOf("f1001.dat"));
}

TEST(StartChange, ANameOrPathPastTheSystemsLimitsFailsWhole) {
    const std::string dotFolders = [] {
        std::string padding;
        while (static_cast<int>(padding.size()) <= sys::kMaxPathBytes)
            padding += "." + kSep;
        return padding;
    }();
    struct LimitCase {
        const char* what;
        std::string header;
        std::string folderTail;
    };
    const LimitCase cases[] = {
        // header + "0000" + ".jpg" is one byte more than a name may hold.
        {"name", std::string(static_cast<size_t>(sys::kMaxNameBytes) - 7, 'h'), ""},
        {"path", "trip", kSep + dotFolders},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.Make(kSorted);
        s.Select(kPicked);
        s.Set(IDC_HEADER, c.header);
        s.Set(IDC_DIRECTORY, s.dir.path() + c.folderTail);

        s.Start();

        const std::string newName = c.header + "0000.jpg";
        EXPECT_EQ(s.Folder(), Untouched(kSorted));
        EXPECT_EQ(s.Results(), std::vector<std::string>{newName});
        EXPECT_EQ(s.Messages(), std::vector<std::string>{FailureMessage(newName)});
        EXPECT_EQ(s.Text(IDC_RENAMED_COUNT), "");
    }
}

TEST(StartChange, ANameOrPathJustWithinTheSystemsLimitsIsRenamed) {
    // A path of exactly the longest length: the folder text (lengthened with "." folders
    // where the system allows long paths) leaves the new name what is left of the limit.
    {
        Session s;
        size_t nameBytes = static_cast<size_t>(sys::kMaxPathBytes) - s.dir.path().size() - 1;
        std::string folderTail;
        while (nameBytes > static_cast<size_t>(sys::kMaxNameBytes)) {
            folderTail += kSep + ".";
            nameBytes -= 2;
        }
        ASSERT_GT(nameBytes, 8u) << "the temporary folder " << s.dir.path() << " is too long";
        s.Make({"a.jpg"});
        s.Select({"a.jpg"});
        const std::string header(nameBytes - 8, 'p');
        s.Set(IDC_HEADER, header);
        s.Set(IDC_DIRECTORY, s.dir.path() + folderTail);
        s.Start();
        EXPECT_EQ(s.Folder(), Renamed({"a.jpg"}, {header + "0000.jpg"}));
        EXPECT_TRUE(s.Messages().empty());
    }
    // A name of exactly the longest length.
    Session s;
    const size_t folderBytes = s.dir.path().size();
    if (static_cast<int>(folderBytes) + 1 + sys::kMaxNameBytes > sys::kMaxPathBytes) {
        // On Windows only a drive root leaves room for a name of the longest length.
        GTEST_SKIP() << "a name of " << sys::kMaxNameBytes << " bytes does not fit the path limit ("
                     << sys::kMaxPathBytes << ") in the temporary folder " << s.dir.path() << " ("
                     << folderBytes << " bytes)";
    }
    s.Make({"a.jpg"});
    s.Select({"a.jpg"});
    const std::string header(static_cast<size_t>(sys::kMaxNameBytes) - 8, 'h');
    s.Set(IDC_HEADER, header);
    s.Start();
    EXPECT_EQ(s.Folder(), Renamed({"a.jpg"}, {header + "0000.jpg"}));
    EXPECT_TRUE(s.Messages().empty());
}

TEST(FailureMessageText, PiecesHaveTheirCodePage932Lengths) {
    size_t fixed = 0;
    for (const renametest::MessagePiece& piece : renametest::kMessagePieces) {
        if (piece.text == nullptr)
            continue;
        const std::string bytes = renametest::ToCodePage932(piece.text);
        EXPECT_EQ(bytes.size(), piece.bytes) << piece.text;
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        fixed += piece.bytes;
    }
    EXPECT_EQ(fixed, 270u);
    // Ten lines: the last line feed ends the message.
    const std::string message = renametest::ToCodePage932(FailureMessage("x.jpg"));
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 10);
    EXPECT_EQ(message.size(), 270u + 2 * 5);
    EXPECT_EQ(message.back(), '\n');
}

} // namespace
