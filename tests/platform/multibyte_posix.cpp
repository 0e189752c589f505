// Outside a double-byte code page the same bytes are characters of their own: the rule comes
// from the locale, not from the bytes.
#include "platform/cstring.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <clocale>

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

} // namespace
