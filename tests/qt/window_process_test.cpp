// The program's own start around the window: a preset in the user's configuration, the ways of
// closing and a Shift JIS locale, each in a child process running the program's start, since
// each ends the process. main() runs the children as well as the tests.
#include "window_fixture.h"

namespace qtwindow {
namespace {

TEST(WindowPreset, OneInTheUsersConfigurationFolderIsApplied) {
    testsupport::TempDir config;
    fs::create_directories(config / "orvane");
    fs::create_directories(config / "work");
    std::ofstream(config / "orvane/Vezuz.szp", std::ios::binary)
        << config / "work" << " *.png " << config / "dest";
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

    model::Reset();
    COrvane dialog;
    model::Open(dialog);
    Settle();
    auto shown = [&](int id) {
        return Utf8(qobject_cast<QLineEdit*>(qtview::ControlOf(dialog, id))->text());
    };
    EXPECT_EQ(shown(IDC_DIRECTORY), config / "work");
    EXPECT_EQ(shown(IDC_EXT_FILTER), "*.png");
    EXPECT_EQ(shown(IDC_EXT_NAME), "*.png");
    EXPECT_EQ(dialog.m_strCopyDest, CString((config / "dest").c_str()));
    char after[PATH_MAX];
    EXPECT_EQ(std::string(getcwd(after, sizeof(after))), config / "work");
    model::Close(dialog);

    EXPECT_EQ(chdir(before), 0);
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// ---- the ways of closing, each in a child process running the program's own start ----------

const char kCloseOption[] = "--close=";

testsupport::ChildRun RunSelfClosing(const std::string& kind) {
    return testsupport::RunCapturing(testsupport::SelfPath(), {kCloseOption + kind}, {});
}

TEST(WindowClose, EveryWayOfClosingEndsTheProcessWithStatusZero) {
    for (const char* kind :
         {"button", "space-on-button", "window-manager", "alt-f4", "window-manager-with-entries"}) {
        SCOPED_TRACE(kind);
        const testsupport::ChildRun run = RunSelfClosing(kind);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("closing\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("still open"), std::string::npos) << run.output;
    }
}

// The child: the program's own start, with a timer that closes the window once it shows.
int CloseChild(int argc, char** argv, const std::string& kind) {
    QApplication application(argc, argv);
    QTimer poll;
    poll.setInterval(20);
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CWnd* main = theApp.m_pMainWnd;
        QWidget* window =
            main != nullptr ? qtview::WindowOf(*static_cast<CDialog*>(main)) : nullptr;
        if (window == nullptr || !window->isVisible()) {
            if (++waited > 3000) // a minute, or more on a loaded machine
                std::printf("no window\n"), std::fflush(stdout), std::_Exit(3);
            return;
        }
        poll.stop();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 60000))
            std::printf("not active\n");
        if (kind == "window-manager-with-entries") {
            for (int id : {IDC_SELECTED_LIST, IDC_RENAMED_LIST})
                main->SendDlgItemMessage(id, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>("x.jpg"));
            QCoreApplication::processEvents();
        }
        std::printf("closing\n");
        std::fflush(stdout);
        QWidget* close = qtview::ControlOf(*static_cast<CDialog*>(main), IDOK);
        if (kind == "button") {
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (kind == "space-on-button") {
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Space);
        } else if (kind == "alt-f4") {
            QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
        } else {
            // What the window manager's close asks of the window.
            window->windowHandle()->close();
        }
        QCoreApplication::processEvents();
        std::printf("still open\n");
        std::fflush(stdout);
        std::_Exit(4);
    });
    poll.start();
    AfxWinMain();
    std::printf("the dialog did not run\n");
    return 5;
}

// ---- the locale: names are read as Qt hands them over --------------------------------------

const char kShiftJisOption[] = "--shift-jis-ext-only=";

TEST(WindowLocale, UnderAShiftJisLocaleTheExtensionOnlyModeKeepsEachName) {
    // The program's own start in a child whose locale is Shift JIS, as the user's may be: the
    // names come from Qt's dialog as UTF-8, and "あ.jpg" must not be read as "\x82." + ...
    testsupport::TempDir folder;
    testsupport::TempDir home;
    const std::vector<std::string> names = {"あ.jpg", "写真.jpg", "z.jpg"};
    for (const std::string& name : names)
        folder.Write(name, "photo " + name);
    const testsupport::ChildRun run = testsupport::RunCapturing(
        testsupport::SelfPath(), {kShiftJisOption + folder.path()},
        {{"LANG", "ja_JP.SJIS"}, {"HOME", home.path()}, {"XDG_CONFIG_HOME", home / "config"}},
        {"LC_ALL", "LC_CTYPE"});
    if (run.status == 2)
        GTEST_SKIP() << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("started under SHIFT_JIS\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("listed 3\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ran under UTF-8\n"), std::string::npos) << run.output;
    EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{
                                  {"あ.png", "photo あ.jpg"},
                                  {"写真.png", "photo 写真.jpg"},
                                  {"z.png", "photo z.jpg"},
                              }))
        << run.output;
}

// The child: the program's start (the system's, then the toolkit's), the names chosen in Qt's
// dialog, extension-only mode on, "*.png" typed, Start Change pressed.
int ShiftJisChild(const std::string& folder) {
    sys::BeginProcess();
    const std::string codeset = nl_langinfo(CODESET);
    if (codeset != "SHIFT_JIS") {
        std::printf("no Shift JIS locale here (the character set is %s)\n", codeset.c_str());
        return 2;
    }
    std::printf("started under %s\n", codeset.c_str());
    qtview::SetQtOwnPicker(true);
    // Message boxes are answered at once, so that a failure shows in the files and the output.
    qtview::SetScriptedSession(true);
    model::SetModalScript([&folder](CDialog& shown) {
        auto type = [&](int id, const QString& text) {
            auto* edit = qobject_cast<QLineEdit*>(qtview::ControlOf(shown, id));
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        };
        type(IDC_DIRECTORY, QString::fromUtf8(folder.c_str()));
        PickerSeen seen;
        {
            WhenModal fill(FillPicker("\"あ.jpg\" \"写真.jpg\" \"z.jpg\"", seen));
            QTest::mouseClick(qtview::ControlOf(shown, IDC_BROWSE), Qt::LeftButton);
        }
        Settle();
        std::printf("listed %d\n",
                    static_cast<int>(qtview::ShownRows(shown, IDC_SELECTED_LIST).size()));
        QTest::mouseClick(qtview::ControlOf(shown, IDC_EXT_ONLY), Qt::LeftButton);
        type(IDC_EXT_NAME, "*.png");
        QTest::mouseClick(qtview::ControlOf(shown, IDC_START_CHANGE), Qt::LeftButton);
        Settle();
        for (const QString& row : qtview::ShownRows(shown, IDC_RENAMED_LIST))
            std::printf("renamed %s\n", Utf8(row).c_str());
        std::printf("message boxes %d\n", static_cast<int>(model::MessageBoxes().size()));
    });
    AfxWinMain();
    std::printf("ran under %s\n", nl_langinfo(CODESET));
    std::fflush(stdout);
    return 0;
}

} // namespace
} // namespace qtwindow

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 &&
        std::strncmp(argv[1], qtwindow::kCloseOption, std::strlen(qtwindow::kCloseOption)) == 0)
        return qtwindow::CloseChild(argc, argv, argv[1] + std::strlen(qtwindow::kCloseOption));
    if (argc > 1 && std::strncmp(argv[1], qtwindow::kShiftJisOption,
                                 std::strlen(qtwindow::kShiftJisOption)) == 0)
        return qtwindow::ShiftJisChild(argv[1] + std::strlen(qtwindow::kShiftJisOption));
    QApplication application(argc, argv);
    qtview::SetQtOwnPicker(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}