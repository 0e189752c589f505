// Browse through Qt's own file dialog: what it lists, what a user types or assistive technology
// sets in it, and what the choice renames.
#include "window_fixture.h"

#include "dialog/multi_file_dialog.h"
#include "platform/toolkit/picker.h"

namespace qtwindow {
namespace {

TEST_F(Window, ABrowseThroughQtsDialogListsSortedAndARunRenamesThenReportsTheFailure) {
    testsupport::TempDir folder;
    for (const char* name : {"c.gif", "a.jpg", "b.png", "d.jpg"})
        folder.Write(name, std::string("photo ") + name);
    Type(IDC_DIRECTORY, folder.path());
    // The user's own filter, so that the dialog shows (and takes) all three.
    Type(IDC_EXT_FILTER, "*.gif;*.jpg;*.png");

    PickerSeen seen;
    {
        WhenModal fill(FillPicker("\"c.gif\" \"a.jpg\" \"b.png\"", seen));
        Click(IDC_BROWSE);
        ASSERT_TRUE(fill.acted());
    }
    EXPECT_EQ(seen.title, "変換処理ファイルの選択");
    EXPECT_EQ(seen.folder, folder.path());
    EXPECT_TRUE(seen.multiple);
    ASSERT_EQ(seen.filters.size(), 10);
    EXPECT_EQ(Utf8(seen.filters[0]), "*.gif;*.jpg;*.png (*.gif *.jpg *.png)");
    EXPECT_EQ(Utf8(seen.filters[1]), "画像(*.jpg,*.jpeg,*.jpe) (*.jpg *.jpeg *.jpe)");
    EXPECT_EQ(Utf8(seen.filters[6]), "ｻｳﾝﾄﾞ(*.wav) (*.wav)");
    // "*.*" matches every name, as the system's picker matches it; Qt's "*.*" would want a dot.
    EXPECT_EQ(Utf8(seen.filters[9]), "All(*.*) (*)");
    EXPECT_EQ(seen.selectedFilter, Utf8(seen.filters[0])) << "the user's filter is in force";
    // The window's Japanese face, and long names alike at their start told apart by their ends.
    EXPECT_EQ(Utf8(seen.font), Utf8(QFontInfo(window()->font()).family()));
    EXPECT_TRUE(seen.bothEnds);

    ASSERT_EQ(seen.chosen.size(), 3);
    EXPECT_EQ(Rows(IDC_SELECTED_LIST), (std::vector<std::string>{"a.jpg", "b.png", "c.gif"}));
    {
        // The rows are drawn, not only held: the list's picture has ink in it.
        QWidget* list = qtview::ControlOf(dialog, IDC_SELECTED_LIST);
        const QImage picture = list->grab().toImage();
        const QRgb base = list->palette().color(QPalette::Base).rgb();
        int ink = 0;
        for (int y = 4; y < picture.height() - 4; ++y)
            for (int x = 4; x < picture.width() / 2; ++x)
                ink += picture.pixel(x, y) != base;
        EXPECT_GT(ink, 50);
    }
    EXPECT_EQ(Shown(IDC_SELECTED_COUNT), "3");
    EXPECT_EQ(Shown(IDC_DIRECTORY), folder.path());
    // From the dialog's last name, whichever its order, not the list's.
    const std::string last = Utf8(seen.chosen.back());
    const std::string ext = last.substr(last.rfind('.'));
    EXPECT_EQ(Shown(IDC_EXT_NAME), ext == ".jpg" ? "*.jpg" : "*" + ext);
    Type(IDC_EXT_NAME, "*.png");

    Type(IDC_HEADER, "trip");
    Click(IDC_START_CHANGE);
    EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{
                                  {"trip0000.png", "photo a.jpg"},
                                  {"trip0001.png", "photo b.png"},
                                  {"trip0002.png", "photo c.gif"},
                                  {"d.jpg", "photo d.jpg"},
                              }));
    EXPECT_EQ(Rows(IDC_RENAMED_LIST),
              (std::vector<std::string>{"trip0000.png", "trip0001.png", "trip0002.png"}));
    EXPECT_EQ(Shown(IDC_RENAMED_COUNT), "3");
    QProgressBar* bar = Get<QProgressBar>(IDC_PROGRESS);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);

    // The same choice again: its files are gone, the first rename fails and says so.
    BoxSeen box;
    {
        WhenModal read(ReadBox(box));
        Click(IDC_START_CHANGE);
        ASSERT_TRUE(read.acted());
    }
    const std::string name = "trip0000.png";
    EXPECT_EQ(box.text, testsupport::FailureMessage(name));
    EXPECT_TRUE(box.information);
    EXPECT_TRUE(box.okOnly);
    EXPECT_EQ(box.parent, window());
    EXPECT_EQ(Rows(IDC_RENAMED_LIST), (std::vector<std::string>{name}));
    EXPECT_EQ(folder.Files().size(), 4u) << "nothing else changed";
}

TEST_F(Window, AChoiceFromTwoFoldersIsRefusedWithOneMessage) {
    testsupport::TempDir folder;
    fs::create_directory(folder / "one");
    fs::create_directory(folder / "other");
    folder.Write("one/a.jpg", "photo a");
    // A file of the other one's name in the first folder: joined to it, the choice would
    // name this file, which was not chosen.
    folder.Write("one/b.jpg", "not chosen");
    folder.Write("other/b.jpg", "photo other b");
    Type(IDC_DIRECTORY, folder.path());

    PickerSeen seen;
    BoxSeen box;
    {
        // Full paths typed into the dialog's box take files of two folders at once.
        WhenModal fill(FillPicker(
            "\"" + folder / "one" + "/a.jpg\" \"" + folder / "other" + "/b.jpg\"", seen));
        WhenModal read(ReadBox(box));
        Click(IDC_BROWSE);
        ASSERT_TRUE(fill.acted());
        Settle();
        EXPECT_TRUE(read.acted()) << "one message";
    }
    EXPECT_TRUE(Rows(IDC_SELECTED_LIST).empty());
    EXPECT_EQ(Shown(IDC_SELECTED_COUNT), "");
    EXPECT_EQ(Shown(IDC_DIRECTORY), folder.path());
    EXPECT_EQ(dialog.m_nSelectedCount, 0);
    EXPECT_EQ(model::MessageBoxes().size(), 1u);
    EXPECT_TRUE(box.information);
    EXPECT_EQ(seen.chosen.size(), 2);
    EXPECT_EQ(folder.Files("one"),
              (std::map<std::string, std::string>{{"a.jpg", "photo a"}, {"b.jpg", "not chosen"}}));
}

// The picker's choice as on the system's picker: "All(*.*)" shows and takes names without a
// dot, and a typed name of an existing file is chosen whatever the type in force shows, alone
// or among shown ones. Where the dialog hands back only what its view shows, the names it
// dropped are counted in the one message. Each run renames exactly the chosen files; their
// look-alikes beside them stay as they were.
TEST_F(Window, TypedNamesAreChosenWhateverTheTypeInForceShows) {
    const std::string leftOut =
        std::string("選択されたファイルのうち 1 個は、一覧に加えませんでした。\n") +
        testsupport::kBrowseNotReturnedReason + ": 1 個";
    const std::string cutLeftOut =
        std::string("選択されたファイルのうち 1 個は、一覧に加えませんでした。\n") +
        testsupport::kNameBoxCutReason + ": 1 個";
    // A text longer than the name box keeps, with spaces between its two names, cut after
    // `"README` of `"README.jpg"`: the cut name is a file the user did not name. A program sets
    // it: Qt's paste of a text so long takes half a minute, a character at a time.
    const size_t room = filedialog::NameBoxRoom(CMultiFileDialog::kFileBufferSize);
    const std::string fillsTheBox = "\"a.jpg\"" + std::string(room - 7 - 7, ' ') + "\"README.jpg\"";
    const struct {
        const char* what;
        std::string typed;
        int filter; // -1: the user's filter, the first, in force
        bool takesTypedNames;
        std::vector<std::string> listed;
        std::string message; // empty: none
        Entry entry = Entry::Keys;
    } cases[] = {
        {"dotless names under All(*.*)",
         "\"README\" \"NOTES\" \"a.jpg\"",
         9,
         true,
         {"a.jpg", "NOTES", "README"},
         ""},
        {"a typed name the filter hides", "README", -1, true, {"README"}, ""},
        {"a mix of shown and hidden names",
         "\"b.jpg\" \"README\" \"a.jpg\"",
         -1,
         true,
         {"a.jpg", "b.jpg", "README"},
         ""},
        {"a dialog that returns only what it shows",
         "\"b.jpg\" \"README\" \"a.jpg\"",
         -1,
         false,
         {"a.jpg", "b.jpg"},
         leftOut},
        {"a text that fills the box, its last name cut",
         fillsTheBox,
         -1,
         true,
         {"a.jpg"},
         cutLeftOut,
         Entry::Program},
        // Qt's dialog closes on a typed mix with a name of no file and hands back the others.
        {"a typed mix with a name of no file",
         "\"a.jpg\" \"ghost.jpg\"",
         -1,
         true,
         {"a.jpg"},
         leftOut},
        {"a mix set through the accessibility interface",
         "\"b.jpg\" \"README\" \"a.jpg\"",
         -1,
         true,
         {"a.jpg", "b.jpg", "README"},
         "",
         Entry::Accessibility},
        {"a hidden name set through the accessibility interface",
         "README",
         -1,
         true,
         {"README"},
         "",
         Entry::Accessibility},
        {"a mix of hidden names and one of no file set through the accessibility interface",
         "\"NOTES\" \"ghost.jpg\" \"README\"",
         -1,
         true,
         {"NOTES", "README"},
         leftOut,
         Entry::Accessibility},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        const std::vector<std::string> names = {"a.jpg",  "b.jpg",      "NOTES",
                                                "README", "README.jpg", "readme"};
        for (const std::string& name : names)
            folder.Write(name, "contents of " + name);
        Type(IDC_DIRECTORY, folder.path());
        Type(IDC_EXT_FILTER, "*.jpg");
        qtview::SetPickerTakesTypedNames(c.takesTypedNames);
        model::MessageBoxes().clear();

        PickerSeen seen;
        BoxSeen box;
        {
            WhenModal fill(FillPicker(c.typed, seen, c.filter,
                                      c.filter == 9 ? "README" : "README.jpg", c.entry));
            // Any box Browse shows is read and answered; the case says whether one is due.
            WhenModal read(ReadBox(box));
            Click(IDC_BROWSE);
            ASSERT_TRUE(fill.acted());
            Settle();
        }
        qtview::SetPickerTakesTypedNames(true);
        if (c.filter == 9) {
            EXPECT_TRUE(seen.shown.contains("README") && seen.shown.contains("NOTES"))
                << Utf8(seen.shown.join("|"));
        } else {
            EXPECT_FALSE(seen.shown.contains("README")) << "the filter hides it";
        }
        EXPECT_EQ(Rows(IDC_SELECTED_LIST), c.listed);
        EXPECT_EQ(Shown(IDC_SELECTED_COUNT), std::to_string(c.listed.size()));
        EXPECT_EQ(dialog.m_nSelectedCount, static_cast<int>(c.listed.size()));
        // Deliberately as for the system's picker: one file's folder keeps its separator.
        EXPECT_EQ(Shown(IDC_DIRECTORY), folder.path() + (c.listed.size() == 1 ? "/" : ""));
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(model::MessageBoxes().size(), c.message.empty() ? 0u : 1u);

        Type(IDC_EXT_NAME, "*.dat");
        Type(IDC_HEADER, "x");
        {
            // The run shows nothing; a box would be a failed rename.
            WhenModal unexpected([](QWidget* modal) {
                ADD_FAILURE() << "a window showed during the run: " << Utf8(modal->windowTitle());
                modal->close();
                return true;
            });
            Click(IDC_START_CHANGE);
        }
        std::map<std::string, std::string> expected;
        for (const std::string& name : names)
            expected[name] = "contents of " + name;
        for (size_t i = 0; i < c.listed.size(); ++i) {
            expected.erase(c.listed[i]);
            expected["x000" + std::to_string(i) + ".dat"] = "contents of " + c.listed[i];
        }
        EXPECT_EQ(folder.Files(), expected);
    }
}

// Every file chosen in the dialog's list is taken, however long the text Qt writes for the
// choice into its name box (the names quoted, a space between): all of them selected with
// Ctrl+A, or the same names pasted into the box. Each folder holds, hidden by the type in
// force, a file named as a name cut at the box's former limit of 32,767 characters would read
// (`"f02520` of `"f02520.jpg"`); a choice read from the cut text lost the names after it and
// took that file, which nobody picked.
TEST_F(Window, EveryNameChosenInTheListIsTakenHoweverLongItsText) {
    enum class How { SelectAll, Paste };
    const struct {
        const char* what;
        int count;
        // The names: "f", their number in this many digits, this many "x", ".jpg".
        int digits;
        int padding;
        std::string lookAlike;
        How how;
    } cases[] = {
        {"3,000 names of 10 characters, all selected", 3000, 5, 0, "f02520", How::SelectAll},
        {"5,000 names of 9 characters, all selected", 5000, 4, 0, "f2730.", How::SelectAll},
        // Few long names: Qt's dialog selects each pasted name in its list one by one, and
        // thousands of them would take it minutes.
        {"300 names of 120 characters, pasted", 300, 5, 110, "f00266" + std::string(42, 'x'),
         How::Paste},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir folder;
        std::vector<std::string> names;
        std::string pasted;
        for (int i = 0; i < c.count; ++i) {
            char number[32];
            std::snprintf(number, sizeof(number), "f%0*d", c.digits, i);
            names.push_back(number + std::string(static_cast<size_t>(c.padding), 'x') + ".jpg");
            const std::string& name = names.back();
            folder.Write(name, std::string("photo ") + name);
            pasted += std::string(pasted.empty() ? "" : " ") + "\"" + name + "\"";
        }
        folder.Write(c.lookAlike, "not chosen");
        Type(IDC_DIRECTORY, folder.path());
        model::MessageBoxes().clear();

        PickerSeen seen;
        // Ctrl+A in the dialog's list once it lists the whole folder, then Open.
        const std::function<bool(QWidget*)> selectAll = [&](QWidget* modal) {
            auto* picker = qobject_cast<QFileDialog*>(modal);
            if (picker == nullptr)
                return false;
            // The list or the details, whichever the dialog shows.
            QAbstractItemView* view = picker->findChild<QListView*>("listView");
            if (view != nullptr && !view->isVisible())
                view = picker->findChild<QTreeView*>("treeView");
            QLineEdit* name = nullptr;
            QDialogButtonBox* buttons = nullptr;
            if (view == nullptr || !FindNameBox(picker, name, buttons)) {
                ADD_FAILURE() << "Qt's file dialog without its list";
                picker->reject();
                return true;
            }
            // The folder is read in the background: up to a minute for all of it.
            if (!QTest::qWaitFor([&] { return ListedNames(picker).size() == c.count; }, 60000))
                ADD_FAILURE() << "the file dialog listed " << ListedNames(picker).size();
            // A click on the first name puts the focus in the list, as the user's does.
            const QRect first = view->visualRect(view->model()->index(0, 0, view->rootIndex()));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            Settle();
            seen.chosen = picker->selectedFiles();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
            if (picker->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take the selection";
                picker->reject();
            }
            return true;
        };
        BoxSeen box;
        {
            WhenModal act(c.how == How::Paste ? FillPicker(pasted, seen) : selectAll);
            // A box of names left out is read and answered; none is due.
            WhenModal read(ReadBox(box));
            Click(IDC_BROWSE);
            ASSERT_TRUE(act.acted());
            Settle();
        }
        EXPECT_EQ(seen.chosen.size(), c.count) << "what the dialog itself took";
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Rows(IDC_SELECTED_LIST), sorted);
        EXPECT_EQ(Shown(IDC_SELECTED_COUNT), std::to_string(c.count));
        EXPECT_EQ(dialog.m_nSelectedCount, c.count);
        EXPECT_EQ(box.text, "");
        EXPECT_EQ(model::MessageBoxes().size(), 0u) << "nothing was left out";

        Type(IDC_HEADER, "t");
        {
            // The run shows nothing; a box would be a failed rename.
            WhenModal unexpected([](QWidget* modal) {
                ADD_FAILURE() << "a window showed during the run: " << Utf8(modal->windowTitle());
                modal->close();
                return true;
            });
            Click(IDC_START_CHANGE);
        }
        std::map<std::string, std::string> expected = {{c.lookAlike, "not chosen"}};
        for (int i = 0; i < c.count; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "t%04d.jpg", i);
            expected[name] = "photo " + sorted[static_cast<size_t>(i)];
        }
        EXPECT_EQ(folder.Files(), expected);
    }
}

// The picker's size, type and date columns show their texts whole at its first size, however
// long (a type's description longer than Qt's guess for it), once the listing is in.
TEST_F(Window, ThePickersColumnsShowTheirTextsWhole) {
    testsupport::TempDir folder;
    folder.Write("a.jpg", "photo a.jpg");
    folder.Write("旅行の記録.tar.gz", "archive of the trip");
    folder.Write("notes.docx", "notes of the trip");
    Type(IDC_DIRECTORY, folder.path());
    std::string cut;
    {
        WhenModal act([&](QWidget* modal) {
            auto* picker = qobject_cast<QFileDialog*>(modal);
            if (picker == nullptr)
                return false;
            picker->selectNameFilter(picker->nameFilters().back()); // All(*.*)
            auto* details = picker->findChild<QTreeView*>("treeView");
            if (details == nullptr) {
                ADD_FAILURE() << "Qt's file dialog without its details view";
                picker->reject();
                return true;
            }
            const QAbstractItemView* rows = details;
            auto whole = [&] {
                cut.clear();
                if (ListedNames(picker).size() != 3)
                    return false;
                for (int column = 1; column < details->header()->count(); ++column) {
                    if (details->header()->sectionSize(column) < rows->sizeHintForColumn(column))
                        cut += std::to_string(column) + " ";
                }
                return cut.empty() && details->header()->count() == 4;
            };
            // Up to a minute for the listing, ending as soon as every column holds its texts.
            if (!QTest::qWaitFor(whole, 60000) && cut.empty())
                cut = "no listing";
            picker->reject();
            return true;
        });
        Click(IDC_BROWSE);
        ASSERT_TRUE(act.acted());
    }
    EXPECT_EQ(cut, "") << "the columns that cut their texts";
}

// A lone name of no file, typed or set by assistive technology, keeps the dialog open as Qt
// keeps it (Open greyed, or its own not-found alert); nothing is chosen, and Browse says
// nothing.
TEST_F(Window, ALoneNameOfNoFileKeepsThePickerOpenAsQtKeepsIt) {
    for (const Entry entry : {Entry::Keys, Entry::Accessibility}) {
        SCOPED_TRACE(entry == Entry::Keys ? "keys" : "accessibility");
        testsupport::TempDir folder;
        folder.Write("a.jpg", "photo a.jpg");
        Type(IDC_DIRECTORY, folder.path());
        model::MessageBoxes().clear();
        std::string alert;
        bool stayed = false;
        bool greyed = false;
        {
            WhenModal act([&](QWidget* modal) {
                auto* picker = qobject_cast<QFileDialog*>(modal);
                if (picker == nullptr)
                    return false;
                QLineEdit* name = nullptr;
                QDialogButtonBox* buttons = nullptr;
                if (!FindNameBox(picker, name, buttons))
                    return true;
                if (entry == Entry::Accessibility) {
                    QAccessible::queryAccessibleInterface(name)
                        ->editableTextInterface()
                        ->replaceText(0, static_cast<int>(name->text().size()), "ghost.jpg");
                } else {
                    name->setFocus();
                    QTest::keyClicks(name, "ghost.jpg");
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                }
                // Once the folder is listed, Qt has judged the name: Open greyed, or Open that
                // answers with its alert.
                if (!QTest::qWaitFor([&] { return ListedNames(picker).contains("a.jpg"); }, 60000))
                    ADD_FAILURE() << "the file dialog did not list a.jpg";
                Settle();
                QPushButton* open = buttons->button(QDialogButtonBox::Open);
                // Qt's alert is a box of its own, modal over the dialog, read and closed as it
                // shows: the press returns once it has gone.
                WhenModal read([&](QWidget* shown) {
                    auto* box = qobject_cast<QMessageBox*>(shown);
                    if (box == nullptr || box->parentWidget() != picker)
                        return false;
                    alert = Utf8(box->text());
                    box->button(QMessageBox::Ok)->click();
                    return true;
                });
                // Open when Qt offers it, else Enter in the box, as the user tries.
                if (open->isEnabled())
                    QTest::mouseClick(open, Qt::LeftButton);
                else
                    QTest::keyClick(name, Qt::Key_Return);
                Settle();
                greyed = !open->isEnabled();
                stayed = picker->isVisible();
                picker->reject();
                return true;
            });
            Click(IDC_BROWSE);
            ASSERT_TRUE(act.acted());
        }
        EXPECT_TRUE(stayed);
        // Either Qt keeps Open greyed for the name, or its alert names it.
        EXPECT_TRUE(greyed || alert.find("ghost.jpg") != std::string::npos) << alert;
        EXPECT_TRUE(Rows(IDC_SELECTED_LIST).empty());
        EXPECT_EQ(model::MessageBoxes().size(), 0u);
        EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{{"a.jpg", "photo a.jpg"}}));
    }
}

} // namespace
} // namespace qtwindow
