// The program on systems of every locale, whatever code page its process has. Each flow runs on
// a Japanese, an English and a German system, with the process code page 932, 1252 or 65001
// (the product, or a build whose manifest asks for ja-JP or UTF-8: tests/e2e/CMakeLists.txt),
// where the program's own conversions to and from code page 932 must make every text it shows
// read as written, and every Japanese name chosen in the picker reach its own file: the labels
// and buttons, the messages and questions, the names in the lists and their order, and a run
// and its undo over names whose second byte is "\" (表, ソ, 能).
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using e2e::Files;
using e2e::Show;
using e2e::WideFolderFiles;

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
HFONT TemplateFont(BYTE charset = SHIFTJIS_CHARSET) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    LOGFONTW font = {};
    font.lfHeight = -MulDiv(9, dpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charset;
    lstrcpyW(font.lfFaceName, L"ＭＳ Ｐゴシック");
    return CreateFontIndirectW(&font);
}

// The pixels of a screen rectangle; with `draw`, those of what it draws, in a copy of the
// rectangle filled with the colour of its bottom right pixel, the background a control draws on.
using Pixels = std::vector<COLORREF>;
using Drawing = std::function<void(HDC dc, RECT& all)>;
Pixels Capture(const RECT& box, const Drawing& draw = nullptr) {
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
    if (draw) {
        const COLORREF background = GetPixel(dc, width - 1, height - 1);
        HBRUSH brush = CreateSolidBrush(background);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        draw(dc, all);
    }
    Pixels pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The text drawn by the driver in the font over the rectangle's background, as a static control
// draws its text.
Pixels DrawnText(const RECT& box, HFONT font, const std::wstring& text) {
    return Capture(box, [&](HDC dc, RECT& all) {
        HGDIOBJ previousFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
                  DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, previousFont);
    });
}

long Distance(const Pixels& a, const Pixels& b) {
    long sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int grayA = (GetRValue(a[i]) + GetGValue(a[i]) + GetBValue(a[i])) / 3;
        const int grayB = (GetRValue(b[i]) + GetGValue(b[i]) + GetBValue(b[i])) / 3;
        sum += std::abs(grayA - grayB);
    }
    return sum;
}

// Each Japanese label is drawn in a font that has its characters: what the screen shows is
// nearer the label drawn in the template's font with the Shift JIS character set than in the
// font a Western character set gives the same face where it is not installed, whose kana and
// kanji are boxes.
void ExpectLabelsDrawnInJapanese(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HFONT shiftJis = TemplateFont();
    HFONT western = TemplateFont(ANSI_CHARSET);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16] = {};
        GetClassNameA(child, className, sizeof(className));
        const std::wstring text = WideText(child);
        const bool japanese =
            std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x3000; });
        if (std::string(className) != "Static" ||
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_LEFT || !japanese)
            continue;
        RECT box = {};
        GetClientRect(child, &box);
        MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&box), 2);
        const Pixels shown = Capture(box);
        const Pixels asJapanese = DrawnText(box, shiftJis, text);
        const Pixels asWestern = DrawnText(box, western, text);
        if (Distance(asJapanese, asWestern) == 0)
            continue; // the face is installed: both character sets draw it
        EXPECT(Distance(shown, asJapanese) < Distance(shown, asWestern),
               Utf8(text) << " is drawn " << Distance(shown, asJapanese)
                          << " from the Japanese font, " << Distance(shown, asWestern)
                          << " from the Western one");
    }
    DeleteObject(shiftJis);
    DeleteObject(western);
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

// The names in the order of a sorted list box of an English system, made here in the driver.
std::vector<std::string> EnglishOrder(const std::vector<std::string>& names) {
    HWND list = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100,
                                100, HWND_MESSAGE, nullptr, nullptr, nullptr);
    REQUIRE(list != nullptr, "cannot make a list box");
    SendMessageW(list, LB_SETLOCALE,
                 MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), 0);
    for (const std::string& name : names)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e2e::Wide(name).c_str()));
    std::vector<std::string> order;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t entry[64] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        order.push_back(e2e::Narrow(entry));
    }
    DestroyWindow(list);
    return order;
}

} // namespace

// Every control's text, read back in UTF-16, is the template's Japanese (or what the program
// put there), and so are the title, the picker's title and its first file types. Each label
// shows whole in the font the system gives the dialog: MS PGothic on the Japanese system,
// another where the Japanese supplemental fonts are not installed (scripts/wine-run).
E2E_FLOW_EVERY_LOCALE(locale_every_control_reads_as_written) {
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
    ExpectLabelsDrawnInJapanese(session.Dialog());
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
// written: names code page 932 has no form for, chosen beside 表.jpg, are left out (café, a–b
// with an en dash, 😀, 〜 the wave dash, が written as か and a combining mark), and the files
// their look-alikes name (cafe.jpg, a-b.jpg, the full-width tilde's ～.jpg, the one-character
// が.jpg) are not touched; files of two folders; a header, an extension name and a start
// number the run refuses; a run that stops at a name taken; the undo's question, answered No.
// Then a run renames 表.jpg alone.
E2E_FLOW_EVERY_LOCALE(locale_every_message_reads_as_written) {
    const std::string folder = session.Folder();
    const std::wstring wideFolder = e2e::Wide(folder);
    // Each name outside code page 932 beside the name its nearest form in the code page gives.
    const struct {
        const wchar_t* outside;
        const wchar_t* lookAlike;
    } names[] = {
        {L"caf\u00e9.jpg", L"cafe.jpg"},      {L"a\u2013b.jpg", L"a-b.jpg"},
        {L"\U0001F600.jpg", nullptr},         {L"\u301c.jpg", L"\uff5e.jpg"},
        {L"\u304b\u3099.jpg", L"\u304c.jpg"},
    };
    Files untouched;
    std::wstring typed;
    for (const auto& name : names) {
        e2e::MakeWideFile(wideFolder + L"\\" + name.outside, "outside " + U8(name.outside));
        untouched[U8(name.outside)] = "outside " + U8(name.outside);
        if (name.lookAlike != nullptr) {
            e2e::MakeWideFile(wideFolder + L"\\" + name.lookAlike,
                              "look-alike " + U8(name.lookAlike));
            untouched[U8(name.lookAlike)] = "look-alike " + U8(name.lookAlike);
        }
        typed += L"\"" + std::wstring(name.outside) + L"\" ";
    }
    e2e::MakeFile(folder + "\\表.jpg", "photo hyou");
    e2e::MakeFile(folder + "\\旅0000.jpg", "already there");
    untouched[U8(L"表.jpg")] = "photo hyou";
    untouched[U8(L"旅0000.jpg")] = "already there";
    e2e::MakeFolder(folder + "\\中");
    e2e::MakeFile(folder + "\\中\\内.jpg", "inner");
    e2e::MakeFile(folder + "\\中\\表.jpg", "inner hyou");
    REQUIRE(WideFolderFiles(wideFolder) == untouched, "made " << Show(WideFolderFiles(wideFolder)));
    session.Start();

    ChooseWide(e2e::OpenPicker(session), typed + L"\"表.jpg\"");
    const std::string leftOut = e2e::TakeMessage(session);
    const std::string leftOutExpected =
        "選択されたファイルのうち 5 個は、一覧に加えませんでした。\n"
        "名前をこのシステムの文字コードで表せません: 5 個";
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
        const wchar_t* extension;
        const char* start;
        std::string message;
    } refusals[] = {
        {L"caf\u00e9", L"*.jpg", "0",
         testsupport::UnrepresentableTextMessage(testsupport::kHeaderLabel)},
        {L"a\u00f1o", L"*.jpg", "0",
         testsupport::UnrepresentableTextMessage(testsupport::kHeaderLabel)},
        {L"旅", L"*.jp\u00e9", "0",
         testsupport::UnrepresentableTextMessage(testsupport::kExtNameLabel)},
        {L"旅", L"*.\u00f1", "0",
         testsupport::UnrepresentableTextMessage(testsupport::kExtNameLabel)},
        {L"旅", L"*.jpg", "1234567890",
         "スタート番号が長すぎます。\n"
         "スタート番号は 9 バイト以内で指定してください。\n"
         "ファイルは変更していません。"},
        {L"旅", L"*.jpg", "0", testsupport::FailureMessage("旅0000.jpg")},
    };
    for (const auto& refusal : refusals) {
        SendMessageW(session.Item(IDC_HEADER), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(refusal.header));
        SendMessageW(session.Item(IDC_EXT_NAME), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(refusal.extension));
        session.SetText(IDC_START_NUMBER, refusal.start);
        session.PostClick(IDC_START_CHANGE);
        const std::string message = e2e::TakeMessage(session);
        EXPECT(message == refusal.message, "header " << Utf8(refusal.header) << ", extension "
                                                     << Utf8(refusal.extension) << ": message "
                                                     << e2e::Quote(message) << ", expected "
                                                     << e2e::Quote(refusal.message));
    }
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
// holds the chosen names as written, in a Japanese system's order whatever the system's
// language, the run numbers exactly those files in that order, and the undo, asked in a
// readable question and answered Yes, gives every one its name back.
E2E_FLOW_EVERY_LOCALE(locale_run_and_undo_over_japanese_names) {
    const std::string folder = session.Folder() + "\\旅行";
    e2e::MakeFolder(folder);
    // In the order of a Japanese system's list: kanji by their reading (花 ka, 桜 sakura,
    // 秋 shuu, 冬 tou, 能 nou, 表 hyou), where an English or German one sorts them by their
    // code (冬 U+51AC before 桜, 秋, 能, 花 U+82B1 and 表).
    const std::vector<std::string> chosen = {"ソ.jpg", "ファイル.jpg", "花.jpg", "桜.jpg",
                                             "秋.jpg", "冬.jpg",       "能.jpg", "表.jpg"};
    REQUIRE(EnglishOrder(chosen) != chosen,
            "an English list sorts them alike: " << e2e::Join(EnglishOrder(chosen)));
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
                "\"旅行\\表.jpg\" \"旅行\\冬.jpg\" \"旅行\\ソ.jpg\" \"旅行\\花.jpg\" "
                "\"旅行\\能.jpg\" \"旅行\\秋.jpg\" \"旅行\\ファイル.jpg\" \"旅行\\桜.jpg\"");
    e2e::WaitForSelectedCount(session, "8");
    EXPECT(session.Text(IDC_DIRECTORY) == folder,
           "working folder " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == chosen,
           "entries " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "a box after the choice");

    e2e::RunRename(session, "旅", "8");
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the run showed a message");
    // The run numbers the files in the list's order.
    Files after = before;
    for (size_t i = 0; i < chosen.size(); ++i) {
        after.erase(e2e::Utf8(chosen[i]));
        after[e2e::Utf8("旅000" + std::to_string(i) + ".jpg")] = "photo " + chosen[i];
    }
    EXPECT(WideFolderFiles(wideFolder) == after,
           "after the run " << Show(WideFolderFiles(wideFolder)));

    HWND question = AskUndo(session);
    const std::string asked = session.MessageBoxText(question);
    EXPECT(asked == testsupport::UndoQuestion(8, folder), "question " << e2e::Quote(asked));
    Answer(question, IDYES);
    const bool back =
        e2e::WaitUntil([&] { return session.ListCount(IDC_RENAMED_LIST) == 0; }, e2e::kWaitMs);
    EXPECT(back, "result list " << e2e::Join(session.ListEntries(IDC_RENAMED_LIST)));
    EXPECT(WideFolderFiles(wideFolder) == before,
           "after the undo " << Show(WideFolderFiles(wideFolder)));
    EXPECT(session.MessageBoxAfterPostedMessages() == nullptr, "the undo showed a message");
    session.Post(session.Dialog(), WM_CLOSE);
}

namespace {

// The size of the image the system takes from the module's icon for a square of `size`
// pixels, as it does for the icon control: the width of the image LookupIconIdFromDirectoryEx
// picks from the icon's directory. 0 when the icon cannot be read.
int IconImageFor(HMODULE module, int id, int size) {
    HRSRC group =
        FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    HGLOBAL directory = group != nullptr ? LoadResource(module, group) : nullptr;
    if (directory == nullptr)
        return 0;
    const int image = LookupIconIdFromDirectoryEx(static_cast<PBYTE>(LockResource(directory)), TRUE,
                                                  size, size, LR_DEFAULTCOLOR);
    HRSRC icon = image != 0 ? FindResourceW(module, MAKEINTRESOURCEW(image), MAKEINTRESOURCEW(3))
                            : nullptr; // RT_ICON
    HGLOBAL data = icon != nullptr ? LoadResource(module, icon) : nullptr;
    if (data == nullptr || SizeofResource(module, icon) < sizeof(BITMAPINFOHEADER))
        return 0;
    return static_cast<const BITMAPINFOHEADER*>(LockResource(data))->biWidth;
}

// The icon control's client area as the screen shows it, and the module's icon drawn there
// by the driver at the given size over the area's bottom right pixel (transparent in the
// icon), as the control draws it.
Pixels DrawnIcon(const RECT& box, HMODULE module, int id, int size) {
    return Capture(box, [&](HDC dc, RECT&) {
        HICON icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (icon != nullptr) {
            DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
            DestroyIcon(icon);
        }
    });
}

} // namespace

// At 150 % and 200 % (a screen of 144 and 192 pixels an inch): every label, check box and
// button shows its text whole in the dialog's font, each Japanese label in a font that has its
// characters, and the icon control shows the program's icon at the scale's size (48 and 64
// pixels) from the icon's own image of that size, not the 32-pixel image in a larger frame.
E2E_FLOW_HIGH_DPI(high_dpi_texts_whole_and_icon_of_its_size) {
    const char* asked = std::getenv("ORVANE_WINE_DPI");
    REQUIRE(asked != nullptr, "ORVANE_WINE_DPI names no resolution");
    const int dpi = std::atoi(asked);
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    REQUIRE(screenDpi == dpi, "the screen has " << screenDpi << " pixels an inch, not " << dpi);
    const int size = GetSystemMetrics(SM_CXICON);
    REQUIRE(size == MulDiv(32, dpi, 96), "icons are " << size << " pixels at " << dpi);
    session.Start();

    std::vector<HWND> controls;
    HWND iconControl = nullptr;
    for (HWND child = GetWindow(session.Dialog(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
        char className[16] = {};
        GetClassNameA(child, className, sizeof(className));
        if (std::string(className) == "Static" &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            iconControl = child;
    }
    ExpectTextsWhole(controls);
    ExpectLabelsDrawnInJapanese(session.Dialog());

    REQUIRE(iconControl != nullptr, "the dialog has no icon control");
    HMODULE program = LoadLibraryExW(e2e::Wide(session.Program()).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    REQUIRE(program != nullptr, "cannot read the resources of " << e2e::Quote(session.Program()));
    constexpr int kIcon = 128;
    EXPECT(IconImageFor(program, kIcon, size) == size,
           "the icon has no image of " << size << " pixels: the system takes one of "
                                       << IconImageFor(program, kIcon, size));
    RECT box = {};
    GetClientRect(iconControl, &box);
    EXPECT(box.right == size && box.bottom == size,
           "the icon control is " << box.right << "x" << box.bottom << ", not " << size);
    MapWindowPoints(iconControl, nullptr, reinterpret_cast<POINT*>(&box), 2);
    RedrawWindow(session.Dialog(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const Pixels shown = Capture(box);
    const long fromScaled = Distance(shown, DrawnIcon(box, program, kIcon, size));
    const long fromSmall = Distance(shown, DrawnIcon(box, program, kIcon, 32));
    EXPECT(fromScaled < fromSmall, "the icon control is drawn "
                                       << fromScaled << " from the icon of " << size << " pixels, "
                                       << fromSmall << " from the 32-pixel one");
    FreeLibrary(program);
    session.Post(session.Dialog(), WM_CLOSE);
}
