// The window as it opens, its checkboxes and keys, and its controls' state as the run's: each
// way of changing a box or an edit, a user's or assistive technology's, reaches its control once.
#include "window_fixture.h"

namespace qtwindow {
namespace {

TEST_F(Window, OpensWithTheDefaultsAtTheTemplatesPlaces) {
    const std::string title = Utf8(window()->windowTitle());
    EXPECT_EQ(title.rfind("Orvane Ver 1.00      ", 0), 0u) << title;
    EXPECT_NE(title.substr(21, 1), " ") << "exactly six spaces";

    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    struct utsname names{};
    uname(&names);
    const struct {
        int id;
        std::string text;
    } edits[] = {
        {IDC_DIRECTORY, here},   {IDC_EXT_FILTER, "*.jpg;*jpeg;*.jpe"},
        {IDC_START_NUMBER, "0"}, {IDC_EXT_NAME, "*.jpg"},
        {IDC_HEADER, ""},        {IDC_SELECTED_COUNT, ""},
        {IDC_RENAMED_COUNT, ""}, {IDC_MACHINE_NAME, names.nodename},
    };
    for (const auto& edit : edits)
        EXPECT_EQ(Shown(edit.id), edit.text) << "control " << edit.id;
    EXPECT_FALSE(Shown(IDC_USER_NAME).empty());
    EXPECT_TRUE(Get<QLineEdit>(IDC_USER_NAME)->isReadOnly());
    EXPECT_TRUE(Rows(IDC_SELECTED_LIST).empty());
    EXPECT_TRUE(Rows(IDC_RENAMED_LIST).empty());
    for (const auto& box : testsupport::kToggles)
        EXPECT_FALSE(Get<QCheckBox>(box.id)->isChecked()) << "control " << box.id;
    EXPECT_EQ(Utf8(Get<QPushButton>(IDC_BROWSE)->text()), "参照");
    EXPECT_EQ(Utf8(Get<QPushButton>(IDOK)->text()), "閉じる");
    EXPECT_EQ(Utf8(Get<QCheckBox>(IDC_COPY_RENAME)->text()), "コピーし名前変更する");
    EXPECT_EQ(QApplication::focusWidget(), qtview::ControlOf(dialog, IDC_BROWSE));

    // To assistive technology a dialog named by its title, as the picker and the boxes are.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(Utf8(accessible->text(QAccessible::Name)), title);

    // Fixed in size, no minimise or maximise button, the icon in the frame and in its control.
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize());
    EXPECT_FALSE(window()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window()->windowIcon().isNull());
    int icons = 0;
    for (QLabel* label : window()->findChildren<QLabel*>())
        icons += !label->pixmap().isNull();
    EXPECT_EQ(icons, 1);

    // Dialog units from the font's base units, as the system turns them into pixels: the
    // window is 343 x 274 units, "閉じる" at 286, 252 and 50 x 14.
    const QFontMetrics metrics(window()->font());
    const int bx =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int by = metrics.height();
    auto x = [&](int units) { return (units * bx + 2) / 4; };
    auto y = [&](int units) { return (units * by + 4) / 8; };
    EXPECT_EQ(window()->size(), QSize(x(343), y(274)));
    EXPECT_EQ(qtview::ControlOf(dialog, IDOK)->geometry(), QRect(x(286), y(252), x(50), y(14)));
    const QString family = QFontInfo(window()->font()).family();
    EXPECT_TRUE(family == "IPAPGothic" || family.startsWith("Noto Sans CJK")) << Utf8(family);
}

TEST_F(Window, EachCheckboxFlipsItsFlagAndMarkByMouseAndSpaceBar) {
    for (const auto& box : testsupport::kToggleFlags) {
        SCOPED_TRACE(box.id);
        QCheckBox* widget = Get<QCheckBox>(box.id);
        Click(box.id);
        EXPECT_EQ(dialog.*box.flag, 1);
        EXPECT_TRUE(widget->isChecked());
        EXPECT_EQ(model::Check(dialog, box.id), BST_CHECKED);
        // The space bar clicks the focused box.
        ASSERT_EQ(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, Qt::Key_Space);
        Settle();
        EXPECT_EQ(dialog.*box.flag, 0);
        EXPECT_FALSE(widget->isChecked());
    }
}

TEST_F(Window, KeysReachTheFocusedControlAloneAndNothingAtWindowLevel) {
    // Whatever opened (a picker, a box) would be a key handled at window level.
    bool opened = false;
    QTimer guard;
    guard.setInterval(10);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != window()) {
            opened = true;
            modal->close();
        }
    });
    guard.start();

    QLineEdit* header = Get<QLineEdit>(IDC_HEADER);
    QTest::mouseClick(header, Qt::LeftButton);
    QTest::keyClicks(header, "trip");
    CString typed;
    dialog.GetDlgItemText(IDC_HEADER, typed);
    EXPECT_EQ(typed, "trip") << "typing is the control's text";

    const struct {
        int focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {
        {IDC_HEADER, Qt::Key_Tab, Qt::NoModifier},
        {IDC_HEADER, Qt::Key_Backtab, Qt::ShiftModifier},
        {IDC_HEADER, Qt::Key_Return, Qt::NoModifier},
        {IDC_HEADER, Qt::Key_Escape, Qt::NoModifier},
        {IDC_BROWSE, Qt::Key_Return, Qt::NoModifier},
        {IDC_BROWSE, Qt::Key_Enter, Qt::NoModifier},
        {IDC_BROWSE, Qt::Key_Tab, Qt::NoModifier},
        {IDC_START_CHANGE, Qt::Key_Escape, Qt::NoModifier},
        {IDC_SELECTED_LIST, Qt::Key_Tab, Qt::NoModifier},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(testing::Message() << press.focus << " key " << press.key);
        QWidget* focused = qtview::ControlOf(dialog, press.focus);
        focused->setFocus(Qt::MouseFocusReason);
        Settle();
        QTest::keyClick(focused, press.key, press.modifiers);
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), focused);
        EXPECT_TRUE(window()->isVisible());
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(Shown(IDC_HEADER), "trip");
    EXPECT_EQ(Shown(IDC_RENAMED_COUNT), "") << "no run started";
}

// ---- the window's state is the run's state -------------------------------------------------

TEST_F(Window, EveryWayOfChangingABoxOrAnEditReachesItsControlOnce) {
    // Each way sets the mark it names; the dialog's flag follows each change exactly once.
    const struct {
        const char* how;
        std::function<void(QCheckBox*, bool)> set;
    } boxWays[] = {
        {"setChecked", [](QCheckBox* box, bool on) { box->setChecked(on); }},
        {"toggle action",
         [](QCheckBox* box, bool on) {
             if (box->isChecked() != on)
                 ToggleAction(box);
         }},
        {"toggle",
         [](QCheckBox* box, bool on) {
             if (box->isChecked() != on)
                 box->toggle();
         }},
        {"click",
         [](QCheckBox* box, bool on) {
             if (box->isChecked() != on)
                 box->click();
         }},
    };
    for (const auto& toggle : testsupport::kToggleFlags) {
        const int id = toggle.id;
        QCheckBox* box = Get<QCheckBox>(id);
        for (const auto& way : boxWays) {
            SCOPED_TRACE(testing::Message() << "box " << id << " by " << way.how);
            for (bool on : {true, true, false, false}) {
                way.set(box, on);
                Settle();
                EXPECT_EQ(box->isChecked(), on);
                EXPECT_EQ(model::Check(dialog, id), on ? BST_CHECKED : BST_UNCHECKED);
                EXPECT_EQ(dialog.*toggle.flag, on ? 1 : 0);
            }
        }
    }

    // Every edit, read-only ones too: what it shows is what its control holds.
    const struct {
        const char* how;
        std::function<void(QLineEdit*, const QString&)> set;
    } editWays[] = {
        {"setText", [](QLineEdit* edit, const QString& text) { edit->setText(text); }},
        {"accessible text",
         [](QLineEdit* edit, const QString& text) {
             AccessibleOf(edit)->setText(QAccessible::Value, text);
         }},
        {"accessible replace",
         [](QLineEdit* edit, const QString& text) {
             AccessibleOf(edit)->editableTextInterface()->replaceText(
                 0, static_cast<int>(edit->text().size()), text);
         }},
        {"accessible insert",
         [](QLineEdit* edit, const QString& text) {
             AccessibleOf(edit)->editableTextInterface()->deleteText(
                 0, static_cast<int>(edit->text().size()));
             AccessibleOf(edit)->editableTextInterface()->insertText(0, text);
         }},
    };
    const QList<QLineEdit*> edits = window()->findChildren<QLineEdit*>();
    EXPECT_EQ(edits.size(), 9);
    for (QLineEdit* edit : edits) {
        const int id = edit->objectName().toInt();
        for (const auto& way : editWays) {
            SCOPED_TRACE(testing::Message() << "edit " << id << " by " << way.how);
            const std::string text = std::string("写真 ") + way.how;
            way.set(edit, QString::fromUtf8(text.c_str()));
            Settle();
            EXPECT_EQ(model::Text(dialog, id), CString(text.c_str()));
            EXPECT_EQ(Shown(id), text);
        }
    }

    // What the dialog writes comes back as nothing: a mark it sets clicks no box, and bytes
    // an edit can show only with stand-ins stay the control's bytes.
    dialog.SendDlgItemMessage(IDC_COPY_RENAME, BM_SETCHECK, BST_CHECKED);
    dialog.SetDlgItemText(IDC_DIRECTORY, "/photos/\xff\x81.");
    Settle();
    EXPECT_TRUE(Get<QCheckBox>(IDC_COPY_RENAME)->isChecked());
    EXPECT_EQ(dialog.m_bCopyMode, 0);
    EXPECT_EQ(model::Text(dialog, IDC_DIRECTORY), CString("/photos/\xff\x81."));
}

TEST_F(Window, ARunDoesWhatTheAccessibilityInterfaceSet) {
    testsupport::TempDir folder;
    ChooseThreePhotos(folder);
    ToggleAction(Get<QCheckBox>(IDC_COPY_RENAME));
    AccessibleOf(Get<QLineEdit>(IDC_HEADER))->editableTextInterface()->insertText(0, "acc");
    Settle();
    ASSERT_TRUE(Get<QCheckBox>(IDC_COPY_RENAME)->isChecked());
    ASSERT_EQ(Shown(IDC_HEADER), "acc");

    QPushButton* start = Get<QPushButton>(IDC_START_CHANGE);
    bool pressed = false;
    QObject::connect(start, &QPushButton::clicked, [&] { pressed = true; });
    PressAction(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }, 60000));
    Settle();

    // Copies under the typed header, the originals where they were.
    EXPECT_EQ(folder.Files(),
              (std::map<std::string, std::string>{
                  {"a.jpg", "photo a.jpg"}, {"b.jpg", "photo b.jpg"}, {"c.jpg", "photo c.jpg"}}));
    EXPECT_EQ(folder.Files("new"),
              (std::map<std::string, std::string>{{"acc0000.jpg", "photo a.jpg"},
                                                  {"acc0001.jpg", "photo b.jpg"},
                                                  {"acc0002.jpg", "photo c.jpg"}}));
    EXPECT_EQ(Shown(IDC_RENAMED_COUNT), "3");
}

} // namespace
} // namespace qtwindow
