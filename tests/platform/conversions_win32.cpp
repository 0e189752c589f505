// The conversions that every text of the Windows program crosses to the system through, between
// its code page 932 and the UTF-16 of the W calls: a text is taken only when every character
// has its exact form, never a look-alike, and bytes that are no text of the code page never
// become a character that could name a file.
#include "platform/system/win32/win32.h"

#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NarrowExact, TakesOnlyTextsTheCodePageHoldsExactly) {
    struct Case {
        const char* what;
        UINT codePage;
        std::wstring text;
        bool exact;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain ASCII", 932, L"photo\\a.jpg", true, "photo\\a.jpg"},
        {"empty", 932, L"", true, ""},
        {"hiragana under 932", 932, L"\u3042", true, "\x82\xa0"},
        {"fullwidth Latin under 932 stays fullwidth", 932, L"\uff50\uff48", true,
         "\x82\x90\x82\x88"},
        {"the full-width tilde is 932's own", 932, L"\uff5e", true, "\x81\x60"},
        {"e with acute under 932 (best fit: e)", 932, L"caf\u00e9", false, ""},
        {"yen sign under 932 (best fit: a backslash)", 932, L"\u00a5", false, ""},
        {"en dash under 932 (best fit: a hyphen)", 932, L"a\u2013b", false, ""},
        {"wave dash under 932 (best fit: the full-width tilde)", 932, L"\u301c", false, ""},
        {"ka and a combining voiced mark (best fit: the spacing mark)", 932, L"\u304b\u3099", false,
         ""},
        {"an emoji, a surrogate pair", 932, L"\U0001F600", false, ""},
        {"the not sign (best fit: the full-width one)", 932, L"\u00ac", false, ""},
        {"e with acute under 1252", 1252, L"caf\u00e9", true, "caf\xe9"},
        {"fullwidth Latin under 1252 (best fit: photo)", 1252, L"\uff50\uff48\uff4f\uff54\uff4f",
         false, ""},
        {"a question mark of its own is no substitute", 932, L"?", true, "?"},
        {"a lone surrogate under UTF-8", CP_UTF8, std::wstring(1, static_cast<wchar_t>(0xD800)),
         false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(win32::NarrowExact(c.text.data(), c.text.size(), out, c.codePage), c.exact)
            << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

// Code page 932 whatever the process's: the program's own code page is the default.
TEST(NarrowExact, IsCodePage932ByDefault) {
    std::string out;
    ASSERT_TRUE(win32::NarrowExact(L"\u8868", 1, out));
    EXPECT_EQ(out, "\x95\x5c");
}

TEST(Widen, RefusesBytesThatAreNoTextOfTheCodePage) {
    const struct {
        const char* what;
        std::string bytes;
        bool text;
        std::wstring wide;
    } cases[] = {
        {"ASCII", "a.jpg", true, L"a.jpg"},
        {"a double-byte character whose second byte is a backslash", "\x95\x5c.jpg", true,
         L"\u8868.jpg"},
        {"half-width katakana", "\xb1", true, L"\uff71"},
        {"a lead byte at the end", "a\x81", false, L""},
        {"a lead byte before a dot", "a\x81.jpg", false, L""},
        {"a lead byte before a space", "\x81 ", false, L""},
        {"a byte no character begins with", "\xa0", false, L""},
        {"a byte past the lead bytes", "\xfd", false, L""},
        {"an unassigned pair", "\x85\x40", false, L""},
    };
    for (const auto& c : cases) {
        std::wstring out = L"stale";
        EXPECT_EQ(win32::Widen(c.bytes.data(), c.bytes.size(), out), c.text) << c.what;
        EXPECT_EQ(out, c.wide) << c.what;
    }
}

TEST(Widen, APathThatCannotBeConvertedIsAnInvalidName) {
    std::wstring out;
    ::SetLastError(0);
    EXPECT_FALSE(win32::WidenPath("C:\\a\x81.jpg", out));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(win32::WidenPath(nullptr, out));
    ASSERT_TRUE(win32::WidenPath("C:\\\x95\x5c\\a.jpg", out));
    EXPECT_EQ(out, L"C:\\\u8868\\a.jpg");
}

// A shown text keeps what converts and marks the rest with U+FFFD, which has no form in code
// page 932: read back exactly, such a text is refused, never taken for another.
TEST(Shown, TextsAreShownWithMarksAndReadBackWithout) {
    const struct {
        const char* what;
        std::string bytes;
        std::wstring shown;
    } widened[] = {
        {"a text of the code page", "\x82\xa0.jpg", L"\u3042.jpg"},
        {"a lead byte at the end", "a\x81", L"a\ufffd"},
        {"a lead byte before a dot", "a\x81.jpg", L"a\ufffd.jpg"},
        {"a byte no character begins with, between two", "\x82\xa0\xa0\x62", L"\u3042\ufffdb"},
    };
    for (const auto& c : widened) {
        const std::wstring shown = win32::WidenShown(c.bytes.c_str());
        EXPECT_EQ(shown, c.shown) << c.what;
        std::string back;
        EXPECT_EQ(win32::NarrowExact(shown.data(), shown.size(), back),
                  shown.find(L'\ufffd') == std::wstring::npos)
            << c.what;
    }
    const struct {
        const char* what;
        std::wstring text;
        std::string shown;
    } narrowed[] = {
        {"a text of the code page", L"\u8868.jpg", "\x95\x5c.jpg"},
        {"e with acute", L"caf\u00e9.jpg", "caf?.jpg"},
        {"an emoji is one character", L"a\U0001F600b", "a?b"},
        {"ka and a combining mark", L"\u304b\u3099", "\x82\xa9?"},
    };
    for (const auto& c : narrowed)
        EXPECT_EQ(win32::NarrowShown(c.text.data(), c.text.size()), c.shown) << c.what;
}

// The lead-byte rule of the searches and the folder walks is code page 932's, whatever the
// process's code page.
TEST(LeadBytes, AreCodePage932s) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = ::IsDBCSLeadByteEx(932, static_cast<BYTE>(byte)) != FALSE;
        EXPECT_EQ(win32::IsLeadByte(static_cast<unsigned char>(byte)), lead) << byte;
        EXPECT_EQ(sys::IsLeadByte(static_cast<unsigned char>(byte)), lead) << byte;
    }
}

} // namespace
