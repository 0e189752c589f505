// The code page's double-byte rules in the multibyte routines and CString's searches. In
// code page 932 the second byte of a double-byte character can be "\" or "|": "ソ" is
// 0x83 0x5C, "表" 0x95 0x5C, "ポ" 0x83 0x7C. Such a byte must never match on its own.
// On Windows the program's rule is code page 932's whatever the process's code page; on POSIX
// the process enters a Shift JIS locale for these tests.
#include "os_facts.h"

#include "platform/cstring.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const unsigned char* U(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// The offset _mbspbrk finds, or -1.
int Pbrk(const char* text, const char* set) {
    const unsigned char* at = sys::_mbspbrk(U(text), U(set));
    return at ? static_cast<int>(at - U(text)) : -1;
}

int Sign(int value) { return (value > 0) - (value < 0); }

class CodePage932 : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!platformtest::EnterCodePage932(why))
            FAIL() << "code page 932 is needed for these tests: " << why;
        entered_ = true;
    }
    void TearDown() override {
        if (entered_)
            platformtest::LeaveCodePage932();
    }

private:
    bool entered_ = false;
};

TEST_F(CodePage932, KnowsItsLeadBytes) {
    for (int byte : {0x81, 0x83, 0x95, 0x9F, 0xE0, 0xFC})
        EXPECT_TRUE(sys::IsLeadByte(static_cast<unsigned char>(byte))) << std::hex << byte;
    for (int byte : {0x00, 0x2E, 0x41, 0x5C, 0x7C, 0x80, 0xA1, 0xB1, 0xDF, 0xFD})
        EXPECT_FALSE(sys::IsLeadByte(static_cast<unsigned char>(byte))) << std::hex << byte;
}

TEST_F(CodePage932, PbrkNeverMatchesASecondByte) {
    const struct {
        const char* text;
        const char* set;
        int offset;
    } cases[] = {
        {"abc.jpg", ".", 3},
        {"a.b.c", ".", 1},
        {"noext", ".", -1},
        {"", ".", -1},
        {"\x83\x5C.jpg", ".", 2},         // ソ.jpg
        {"\x95\x5C\x8E\xA6.txt", ".", 4}, // 表示.txt
        {"\xB1.jpg", ".", 1},             // a half-width katakana is one byte
        {"\x83\x5C", "\\", -1},
        {"\x95\x5C\\x", "\\", 2},
        {"\x83\x7C", "|", -1},
        {"\x83\x7C|", "|", 2},
        {"\x83\x5C\x83\x7C.", "\\|.", 4},
        {"a\x83", ".", -1}, // a lead byte at the end stands alone
        {"a\x83\x5C"
         "b",
         "\x83\x5C", 1}, // a double-byte character in the set
        {"\\", "\x83\x5C", -1},
        {"x", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pbrk(c.text, c.set), c.offset) << "set \"" << c.set << "\"";
    EXPECT_EQ(sys::_mbspbrk(nullptr, U(".")), nullptr);
    EXPECT_EQ(sys::_mbspbrk(U("a.b"), nullptr), nullptr);
}

TEST_F(CodePage932, MbscmpIsZeroOnlyForEqualBytes) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"", "", 0},
        {"*.jpg", "*.jpg", 0},
        {"jpg", "JPG", 1},
        {"*.jpg", "*.jpeg", 1},
        {"ab", "abc", -1},
        {"abc", "abd", -1},
        {"\x83\x5C", "\x83\x5C", 0},
        {"\x83\x5C", "\x83\x7C", -1},
        {"\x83\x5C", "\x83", 1},
        {"a\x83", "a", 1},
        // A double-byte character sorts after every single-byte one, the half-width katakana
        // too, though its lead byte is smaller than theirs.
        {"\x81\x40", "\xA1", 1},
        {"\x83\x5C"
         "a",
         "\xDF", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(sys::_mbscmp(U(c.a), U(c.b))), c.sign) << c.a << " : " << c.b;
        EXPECT_EQ(Sign(sys::_mbscmp(U(c.b), U(c.a))), -c.sign) << c.b << " : " << c.a;
    }
}

TEST_F(CodePage932, SplitpathKeepsADoubleByteCharacterWhole) {
    char drive[3], dir[256], name[256], ext[256];
    ASSERT_EQ(sys::_splitpath_s("C:\\\x95\x5C\\\x83\x5C.txt", drive, sizeof(drive), dir,
                                sizeof(dir), name, sizeof(name), ext, sizeof(ext)),
              0);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(dir, "\\\x95\x5C\\");
    EXPECT_STREQ(name, "\x83\x5C");
    EXPECT_STREQ(ext, ".txt");

    ASSERT_EQ(sys::_splitpath_s("C:\\a\\\x95\x5C", drive, sizeof(drive), dir, sizeof(dir), name,
                                sizeof(name), ext, sizeof(ext)),
              0);
    EXPECT_STREQ(dir, "\\a\\");
    EXPECT_STREQ(name, "\x95\x5C");
}

TEST_F(CodePage932, CStringFindStartsOnlyWhereACharacterStarts) {
    const CString s("\x83\x5C\\\x95\x5C|\x83\x7C");
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.Find("\\"), 2);
    EXPECT_EQ(s.Find('\\', 1), 2);
    EXPECT_EQ(s.Find('\\', 3), -1);
    EXPECT_EQ(s.Find('|'), 5);
    EXPECT_EQ(s.Find("\x5C|"), -1);
    EXPECT_EQ(s.Find("\x95\x5C"), 3);
    EXPECT_EQ(s.Find('|', 6), -1);
}

} // namespace
