// The program on systems whose locale is not Japanese. Each flow runs on a Japanese system and
// again on an English and a German one (code page 1252), where the manifest's code page 932
// must make every text the program shows read as written, and every Japanese name chosen in
// the picker reach its own file: the labels and buttons, the messages and questions, the names
// in the lists, and a run and its undo over names whose second byte is "\" (表, ソ, 能).
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using e2e::Files;
using e2e::Show;
using e2e::WideFolderFiles;

// The system's ANSI code page: its locale's, whatever a program's manifest asks for.
UINT SystemCodePage() {
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 8) == 0)
        return 0;
    return static_cast<UINT>(std::wcstoul(text, nullptr, 10));
}

// The flow runs on the system the test asked for (ORVANE_WINE_LANG, Japanese without it), and
// the driver, whose manifest asks for 932 as the program's does, has it: otherwise a pass on
// another locale would show nothing.
void RequireLocale() {
    const char* lang = std::getenv("ORVANE_WINE_LANG");
    const std::string name = lang != nullptr && *lang != '\0' ? lang : "ja_JP.UTF-8";
    const UINT expected = name.rfind("ja_JP", 0) == 0 ? 932 : 1252;
    e2e::Note("system locale " + name + ": code page " + std::to_string(SystemCodePage()) +
              ", the driver's " + std::to_string(GetACP()));
    REQUIRE(SystemCodePage() == expected,
            "the system's code page is " << SystemCodePage() << ", expected " << expected);
    REQUIRE(GetACP() == 932, "the driver runs with code page " << GetACP());
}

// A window's text in UTF-16. GetWindowTextW reads another process's window from the system's
// own copy of its text; an edit keeps its text itself, and is asked with WM_GETTEXT.
std::wstring WideText(HWND window) {
    wchar_t text[512] = {};
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::string(className) == "Edit") {
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                            e2e::kWaitMs, &copied);
    } else {
        GetWindowTextW(window, text, 512);
    }
    return text;
}

// UTF-8, as WideFolderFiles names files; Utf8 quotes it for a failure message.
std::string U8(const std::wstring& text) {
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr);
    return utf8;
}

std::string Utf8(const std::wstring& text) { return "\"" + U8(text) + "\""; }

std::wstring WideName(DWORD (*get)(wchar_t*, DWORD*)) {
    wchar_t name[256] = {};
    DWORD size = 256;
    get(name, &size);
    return name;
}
DWORD ComputerName(wchar_t* name, DWORD* size) { return GetComputerNameW(name, size); }
DWORD UserName(wchar_t* name, DWORD* size) { return GetUserNameW(name, size); }

// The font the dialog asks for: the template's face and size at the screen's resolution. The
// driver's system maps it to the same font as the program's, installed or not.
HFONT TemplateFont() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW font = {};
    font.lfHeight = -MulDiv(9, dpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpyW(font.lfFaceName, L"ＭＳ Ｐゴシック");
    return CreateFontIndirectW(&font);
}

// Each label's, check box's and button's text in that font fits its control on one line: a
// label wider than its control wraps, a check box's or a button's text is cut.
void ExpectTextsWhole(const std::vector<HWND>& controls) {
    HFONT font = TemplateFont();
    REQUIRE(font != nullptr, "cannot make the template's font");
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    e2e::Note("the template's font is drawn with " + U8(face));
    for (HWND control : controls) {
        const std::wstring text = WideText(control);
        char className[16] = {};
        GetClassNameA(control, className, sizeof(className));
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        RECT client = {};
        GetClientRect(control, &client);
        LONG room = client.right;
        const std::string kind = className;
        if (text.empty() || kind == "Edit" ||
            (kind == "Static" && (style & SS_TYPEMASK) != SS_LEFT))
            continue;
        if (kind == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX)
            continue;
        if (kind == "Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        EXPECT(size.cx <= room && size.cy <= client.bottom,
               Utf8(text) << " needs " << size.cx << "x" << size.cy << " pixels, its control gives "
                          << room << "x" << client.bottom);
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}

// Clicks a button of the box; the box's own loop ends on it.
void Answer(HWND box, int button) {
    HWND control = GetDlgItem(box, button);
    REQUIRE(control != nullptr, "the box has no button " << button);
    PostMessageW(control, BM_CLICK, 0, 0);
    REQUIRE(e2e::WaitUntil([&] { return !IsWindow(box); }, e2e::kWaitMs),
            "the box did not close on button " << button);
}

// Asks for the undo through the system menu's command and gives the question's box.
HWND AskUndo(e2e::Session& session) {
    session.Post(session.Dialog(), WM_SYSCOMMAND, IDM_UNDO, 0);
    HWND box = session.WaitForMessageBox(e2e::kWaitMs);
    REQUIRE(box != nullptr, "the undo showed no question");
    return box;
}

// Types names into the picker's file-name box in UTF-16, as a keyboard gives them (the names
// need not fit code page 932), and confirms.
void ChooseWide(HWND picker, const std::wstring& typed) {
    HWND edit = e2e::Descendant(picker, e2e::kPickerFileName);
    REQUIRE(edit != nullptr, "the picker has no file-name box 0x480");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool closed = e2e::WaitUntil(
        [&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, e2e::kPickerTimeoutMs);
    REQUIRE(closed, "the picker is still open after confirming " << Utf8(typed));
}

} // namespace

// Every control's text, read back in UTF-16, is the template's Japanese (or what the program
// put there), and so are the title, the picker's title and its first file types. Each label
// shows whole in the font the system gives the dialog: MS PGothic on the Japanese system,
// another where the Japanese supplemental fonts are not installed (scripts/wine-run).
E2E_FLOW_EVERY_LOCALE(locale_every_control_reads_as_written) {
    RequireLocale();
    session.Start();

    // Template 130's controls in their order; null where a control shows no text of its own
    // (the icon).
    const std::wstring folder = e2e::Wide(session.Folder());
    const wchar_t* const expected[] = {
        L"参照",
        L"Start Change",
        folder.c_str(),
        L"",
        L"0",
        L"*.jpg;*jpeg;*.jpe",
        L"",
        L"",
        L"",
        L"ディレクトリ",
        L"ヘッダ文字列",
        L"拡張子のフィルタ",
        L"",
        L"",
        L"▽ 選択されたファイル数",
        L"▽ リネームされたファイル数",
        L"スタート番号",
        L"拡張子だけ変換する",
        L"",
        L"コピーし名前変更する",
        nullptr,
        L"*.jpg",
        L"拡張子名",
        L"閉じる",
        L" User's Information",
        L"User Name     :",
        L"Machine Name :",
        nullptr, // the machine's and the user's names, below
        nullptr,
        L"連番を 3 桁にする",
    };
    std::vector<HWND> controls;
    for (HWND child = GetWindow(session.Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    REQUIRE(controls.size() == sizeof(expected) / sizeof(expected[0]), controls.size()
                                                                           << " controls");
    for (size_t i = 0; i < controls.size(); ++i) {
        if (expected[i] == nullptr)
            continue;
        EXPECT(WideText(controls[i]) == expected[i],
               "control " << i + 1 << " (" << GetDlgCtrlID(controls[i]) << ") reads "
                          << Utf8(WideText(controls[i])) << ", expected " << Utf8(expected[i]));
    }
    ExpectTextsWhole(controls);
    EXPECT(WideText(session.Item(IDC_MACHINE_NAME)) == WideName(ComputerName),
           "machine name " << Utf8(WideText(session.Item(IDC_MACHINE_NAME))));
    EXPECT(WideText(session.Item(IDC_USER_NAME)) == WideName(UserName),
           "user name " << Utf8(WideText(session.Item(IDC_USER_NAME))));
    EXPECT(WideText(session.Dialog()) ==
               L"Orvane Ver 1.00      Copyright (C) 2026 Orvane developers",
           "title " << Utf8(WideText(session.Dialog())));

    HWND picker = e2e::OpenPicker(session);
    EXPECT(WideText(picker) == L"変換処理ファイルの選択", "picker " << Utf8(WideText(picker)));
    HWND types = e2e::Descendant(picker, e2e::kPickerFileTypes);
    REQUIRE(types != nullptr, "the picker has no file-type list 0x470");
    const wchar_t* const firstTypes[] = {L"*.jpg;*jpeg;*.jpe", L"画像(*.jpg,*.jpeg,*.jpe)",
                                         L"画像(*.gif)"};
    for (int i = 0; i < 3; ++i) {
        const std::wstring entry = e2e::Wide(e2e::ComboEntry(types, i));
        EXPECT(entry.rfind(firstTypes[i], 0) == 0, "file type " << i << " reads " << Utf8(entry)
                                                                << ", expected "
                                                                << Utf8(firstTypes[i]));
    }
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    REQUIRE(e2e::WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); },
                           e2e::kPickerTimeoutMs),
            "the picker stays open after Cancel");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr,
           "a box after the picker was cancelled");
    session.Post(session.Dialog(), WM_CLOSE);
}

// Each of the program's messages and its question, shown in turn by one session, read back as
// written: café.jpg chosen beside 表.jpg is left out (its name has no form in code page 932) and
// cafe.jpg, named like it, is not touched; files of two folders; a header and a start number
// the run refuses; a run that stops at a name taken; the undo's question, answered No. Then a
// run renames 表.jpg alone.
E2E_FLOW_EVERY_LOCALE(locale_every_message_reads_as_written) {
    RequireLocale();
    const std::string folder = session.Folder();
    const std::wstring wideFolder = e2e::Wide(folder);
    e2e::MakeWideFile(wideFolder + L"\\caf\u00e9.jpg", "cafe acute");
    e2e::MakeFile(folder + "\\cafe.jpg", "cafe plain");
    e2e::MakeFile(folder + "\\表.jpg", "photo hyou");
    e2e::MakeFile(folder + "\\旅0000.jpg", "already there");
    e2e::MakeFolder(folder + "\\中");
    e2e::MakeFile(folder + "\\中\\内.jpg", "inner");
    e2e::MakeFile(folder + "\\中\\表.jpg", "inner hyou");
    session.Start();

    ChooseWide(e2e::OpenPicker(session), L"\"caf\u00e9.jpg\" \"表.jpg\"");
    const std::string leftOut = e2e::TakeMessage(session);
    const std::string leftOutExpected =
        "選択されたファイルのうち 1 個は、一覧に加えませんでした。\n"
        "名前をこのシステムの文字コードで表せません: 1 個";
    EXPECT(leftOut == leftOutExpected, "message " << e2e::Quote(leftOut));
    e2e::WaitForSelectedCount(session, "1");
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == std::vector<std::string>{"表.jpg"},
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    const std::string workingFolder = session.Text(IDC_DIRECTORY);

    e2e::Choose(e2e::OpenPicker(session), "\"中\\内.jpg\" \"表.jpg\"");
    const std::string severalFolders = e2e::TakeMessage(session);
    EXPECT(severalFolders == "選択されたファイルが複数のフォルダにまたがっています。\n"
                             "ファイルは 1 つのフォルダの中から選択してください。",
           "message " << e2e::Quote(severalFolders));
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == std::vector<std::string>{"表.jpg"},
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));

    // The run's refusals and its failure, each by the field or name it is about.
    const struct {
        const wchar_t* header;
        const char* start;
        std::string message;
    } refusals[] = {
        {L"caf\u00e9", "0", testsupport::UnrepresentableTextMessage(testsupport::kHeaderLabel)},
        {L"旅", "1234567890",
         "スタート番号が長すぎます。\n"
         "スタート番号は 9 バイト以内で指定してください。\n"
         "ファイルは変更していません。"},
        {L"旅", "0", testsupport::FailureMessage("旅0000.jpg")},
    };
    for (const auto& refusal : refusals) {
        SendMessageW(session.Item(IDC_HEADER), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(refusal.header));
        session.SetText(IDC_START_NUMBER, refusal.start);
        session.PostClick(IDC_START_CHANGE);
        const std::string message = e2e::TakeMessage(session);
        EXPECT(message == refusal.message, "header " << Utf8(refusal.header) << ": message "
                                                     << e2e::Quote(message) << ", expected "
                                                     << e2e::Quote(refusal.message));
    }
    const Files untouched = {{U8(L"caf\u00e9.jpg"), "cafe acute"},
                             {"cafe.jpg", "cafe plain"},
                             {U8(L"表.jpg"), "photo hyou"},
                             {U8(L"旅0000.jpg"), "already there"}};
    const Files inner = {{U8(L"内.jpg"), "inner"}, {U8(L"表.jpg"), "inner hyou"}};
    EXPECT(WideFolderFiles(wideFolder) == untouched,
           "folder " << Show(WideFolderFiles(wideFolder)));
    EXPECT(WideFolderFiles(wideFolder + L"\\中") == inner,
           "中 " << Show(WideFolderFiles(wideFolder + L"\\中")));

    // A run that works, then the undo's question, answered No: the file keeps its new name.
    session.SetText(IDC_START_NUMBER, "1");
    e2e::RunRename(session, "旅", "1");
    HWND question = AskUndo(session);
    const std::string asked = session.MessageBoxText(question);
    EXPECT(asked == testsupport::UndoQuestion(1, workingFolder), "question " << e2e::Quote(asked));
    Answer(question, IDNO);
    Files renamed = untouched;
    renamed.erase(U8(L"表.jpg"));
    renamed[U8(L"旅0001.jpg")] = "photo hyou";
    EXPECT(WideFolderFiles(wideFolder) == renamed, "folder " << Show(WideFolderFiles(wideFolder)));
    EXPECT(WideFolderFiles(wideFolder + L"\\中") == inner,
           "中 " << Show(WideFolderFiles(wideFolder + L"\\中")));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a box after No");
    session.Post(session.Dialog(), WM_CLOSE);
}

// Japanese names chosen in the picker, in a Japanese folder, beside twins and look-alikes that
// nobody chose (表示.jpg beside 表.jpg, the half-width ﾌｧｲﾙ.jpg beside ファイル.jpg): the list
// holds the chosen names as written, the run renames exactly those files, and the undo, asked in a
// readable question and answered Yes, gives every one its name back.
E2E_FLOW_EVERY_LOCALE(locale_run_and_undo_over_japanese_names) {
    RequireLocale();
    const std::string folder = session.Folder() + "\\旅行";
    e2e::MakeFolder(folder);
    const std::vector<std::string> chosen = {"ソ.jpg", "ファイル.jpg", "能.jpg", "表.jpg"};
    const std::vector<std::string> others = {"写真.jpg", "表示.jpg", "ﾌｧｲﾙ.jpg", "ソ.jpeg"};
    Files before;
    for (const auto* names : {&chosen, &others}) {
        for (const std::string& name : *names) {
            e2e::MakeFile(folder + "\\" + name, "photo " + name);
            before[e2e::Utf8(name)] = "photo " + name;
        }
    }
    const std::wstring wideFolder = e2e::Wide(folder);
    REQUIRE(WideFolderFiles(wideFolder) == before, "made " << Show(WideFolderFiles(wideFolder)));
    session.Start();

    e2e::Choose(e2e::OpenPicker(session),
                "\"旅行\\表.jpg\" \"旅行\\ソ.jpg\" \"旅行\\能.jpg\" \"旅行\\ファイル.jpg\"");
    e2e::WaitForSelectedCount(session, "4");
    EXPECT(session.Text(IDC_DIRECTORY) == folder,
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    std::vector<std::string> entries = session.ListEntries(IDC_SELECTED_LIST);
    std::vector<std::string> sortedEntries = entries;
    std::sort(sortedEntries.begin(), sortedEntries.end());
    EXPECT(sortedEntries == chosen, "entries " << e2e::Join(entries));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a box after the choice");

    e2e::RunRename(session, "旅", "4");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");
    // The run renames in the list's order.
    Files after = before;
    for (size_t i = 0; i < entries.size(); ++i) {
        after.erase(e2e::Utf8(entries[i]));
        after[e2e::Utf8("旅000" + std::to_string(i) + ".jpg")] = "photo " + entries[i];
    }
    EXPECT(WideFolderFiles(wideFolder) == after,
           "after the run " << Show(WideFolderFiles(wideFolder)));

    HWND question = AskUndo(session);
    const std::string asked = session.MessageBoxText(question);
    EXPECT(asked == testsupport::UndoQuestion(4, folder), "question " << e2e::Quote(asked));
    Answer(question, IDYES);
    const bool back =
        e2e::WaitUntil([&] { return session.ListCount(IDC_RENAMED_LIST) == 0; }, e2e::kWaitMs);
    EXPECT(back, "result list " << e2e::Join(session.ListEntries(IDC_RENAMED_LIST)));
    EXPECT(WideFolderFiles(wideFolder) == before,
           "after the undo " << Show(WideFolderFiles(wideFolder)));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the undo showed a message");
    session.Post(session.Dialog(), WM_CLOSE);
}
