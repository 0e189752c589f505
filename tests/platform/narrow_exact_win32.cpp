// The conversion that the Windows program reads typed texts and picked names through: a text
// is taken only when every character has its exact form in the code page, never a look-alike.
#include "platform/system/win32/win32.h"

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
        {"e with acute under 932 (best fit: e)", 932, L"caf\u00e9", false, ""},
        {"yen sign under 932 (best fit: a backslash)", 932, L"\u00a5", false, ""},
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

} // namespace
