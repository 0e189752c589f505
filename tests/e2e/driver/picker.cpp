#include "picker.h"

#include "resource.h"

namespace e2e {
namespace {

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ChildSearch*>(context);
    if (GetDlgCtrlID(window) != search->id)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

HWND Descendant(HWND window, int id) {
    ChildSearch search = {id, nullptr};
    EnumChildWindows(window, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ComboEntry(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return std::string();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return Narrow(text);
}

HWND OpenPicker(Session& session, DWORD timeoutMs) {
    session.PostClick(IDC_BROWSE);
    HWND picker = session.WaitForMessageBox(timeoutMs);
    REQUIRE(picker != nullptr, "no picker was shown");
    REQUIRE(session.Text(picker) == kPickerTitle, "picker titled " << Quote(session.Text(picker)));
    REQUIRE(Descendant(picker, kPickerFileName) != nullptr,
            "the picker has no file-name box 0x480");
    return picker;
}

HWND ExpectFilterInForce(HWND picker, const std::string& filter) {
    HWND types = Descendant(picker, kPickerFileTypes);
    if (types == nullptr) {
        EXPECT(false, "the picker has no file-type list 0x470");
        return nullptr;
    }
    EXPECT(SendMessageW(types, CB_GETCURSEL, 0, 0) == 0,
           "type in force " << SendMessageW(types, CB_GETCURSEL, 0, 0));
    EXPECT(ComboEntry(types, 0).find(filter) != std::string::npos,
           "first type " << Quote(ComboEntry(types, 0)) << ", expected " << Quote(filter));
    return types;
}

void Choose(HWND picker, const std::string& typed, DWORD timeoutMs) {
    HWND edit = Descendant(picker, kPickerFileName);
    REQUIRE(edit != nullptr, "the picker has no file-name box 0x480");
    const std::wstring wide = Wide(typed);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const bool closed =
        WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }, timeoutMs);
    REQUIRE(closed, "the picker is still open after confirming " << Quote(typed));
}

void WaitForSelectedCount(Session& session, const std::string& count, DWORD timeoutMs) {
    const bool shown =
        WaitUntil([&] { return session.Text(IDC_SELECTED_COUNT) == count; }, timeoutMs);
    REQUIRE(shown,
            "selected count " << Quote(session.Text(IDC_SELECTED_COUNT)) << ", expected " << count);
}

std::string TakeMessage(Session& session, DWORD timeoutMs) {
    HWND box = nullptr;
    const bool shown = WaitUntil(
        [&] {
            box = session.WaitForMessageBox(100);
            return box != nullptr && IsWindowVisible(box) && session.Text(box) != kPickerTitle;
        },
        timeoutMs);
    REQUIRE(shown, "no message box; renamed count "
                       << Quote(session.Text(IDC_RENAMED_COUNT)) << ", selected count "
                       << Quote(session.Text(IDC_SELECTED_COUNT)) << ", extension name "
                       << Quote(session.Text(IDC_EXT_NAME)));
    const std::string message = session.MessageBoxText(box);
    session.DismissMessageBox(box);
    return message;
}

void RunRename(Session& session, const std::string& header, const std::string& count) {
    session.SetText(IDC_HEADER, header);
    session.PostClick(IDC_START_CHANGE);
    const bool renamed =
        WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == count; }, kPickerTimeoutMs);
    REQUIRE(renamed, "renamed count " << Quote(session.Text(IDC_RENAMED_COUNT)));
}

} // namespace e2e
