// Outside a double-byte code page the same bytes are characters of their own: the rule comes
// from the locale, not from the bytes.
#include "platform/cstring.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "os_facts.h"
#include "support/child.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace {

TEST(SingleBytePage, TreatsEveryByteAsACharacter) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    const auto* text = reinterpret_cast<const unsigned char*>("\x83\x5C");
    EXPECT_FALSE(sys::IsLeadByte(0x83));
    EXPECT_EQ(sys::_mbspbrk(text, reinterpret_cast<const unsigned char*>("\\")), text + 1);
    EXPECT_EQ(CString("\x83\x5C").Find('\\'), 1);
    EXPECT_LT(sys::_mbscmp(reinterpret_cast<const unsigned char*>("\x81\x40"),
                           reinterpret_cast<const unsigned char*>("\xA1")),
              0);
}

TEST(ProcessStart, EntersTheUsersLocaleAndItsLeadByteRule) {
    // The Shift JIS locale is made here, once, so that its folder belongs to this process.
    std::string why;
    if (!platformtest::EnterCodePage932(why))
        GTEST_SKIP() << why;
    platformtest::LeaveCodePage932();
    // In a child: the test process keeps the C locale the other tests expect.
    const testsupport::ChildResult result = testsupport::RunInChild([]() -> std::string {
        std::string failure;
        if (!platformtest::EnterCodePage932(failure)) // sets LOCPATH to the locale's folder
            return failure;
        std::setlocale(LC_ALL, "C");
        if (sys::IsLeadByte(0x81))
            return "the C locale has a lead byte";
        setenv("LC_ALL", "ja_JP.SJIS", 1);
        sys::BeginProcess();
        const std::string codeset = nl_langinfo(CODESET);
        if (codeset != "SHIFT_JIS")
            return "the locale's character set is " + codeset;
        if (!sys::IsLeadByte(0x81) || sys::IsLeadByte(0x41))
            return "the lead-byte rule is not code page 932's";
        return "";
    });
    ASSERT_TRUE(result.exitedCleanly) << result.status;
    EXPECT_EQ(result.report, "");
}

} // namespace
