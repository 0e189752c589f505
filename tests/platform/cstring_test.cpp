// CString's part and search rules: negative counts, positions of -1 and below, parts longer
// than the string, and texts that hold zero bytes.
#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace std::string_literals;

enum class Part { Left, Right, MidFrom, Mid };

// One row of the table. For the two Mid forms first is the position, and count is read for
// Part::Mid alone; the other rows leave it 0.
struct PartCase {
    Part part;
    int first; // the count for Left and Right
    int count;
    std::string expected;
};

// Turns a row into the call it describes, so that one table serves two strings, the full one and
// the empty one.
CString Take(const CString& s, const PartCase& c) {
    switch (c.part) {
    case Part::Left:
        return s.Left(c.first);
    case Part::Right:
        return s.Right(c.first);
    case Part::MidFrom:
        return s.Mid(c.first);
    case Part::Mid:
        return s.Mid(c.first, c.count);
    }
    return CString();
}

const char* NameOf(Part part) {
    switch (part) {
    case Part::Left:
        return "Left";
    case Part::Right:
        return "Right";
    case Part::MidFrom:
        return "Mid(first)";
    case Part::Mid:
        return "Mid(first, count)";
    }
    return "";
}

TEST(CStringParts, FollowTheRulesForEveryCountAndPosition) {
    const CString s("abcdef");
    // The extreme rows catch arithmetic that overflows: for Mid(4, INT_MAX) the sum 4 + INT_MAX
    // does not fit an int, so the count has to be held against the 6 - 4 = 2 characters left,
    // giving "ef". A negative position counts as 0 and does not shorten the count: Mid(-1, 2) is
    // "ab", not "a".
    const PartCase cases[] = {
        // A negative count is the empty string; one longer than the string is all of it.
        {Part::Left, INT_MIN, 0, ""},
        {Part::Left, -1, 0, ""},
        {Part::Left, 0, 0, ""},
        {Part::Left, 3, 0, "abc"},
        {Part::Left, 6, 0, "abcdef"},
        {Part::Left, 7, 0, "abcdef"},
        {Part::Left, INT_MAX, 0, "abcdef"},
        {Part::Right, INT_MIN, 0, ""},
        {Part::Right, -1, 0, ""},
        {Part::Right, 0, 0, ""},
        {Part::Right, 2, 0, "ef"},
        {Part::Right, 6, 0, "abcdef"},
        {Part::Right, 100, 0, "abcdef"},
        // The part from a negative position is the whole string; from the end or past it,
        // nothing.
        {Part::MidFrom, INT_MIN, 0, "abcdef"},
        {Part::MidFrom, -1, 0, "abcdef"},
        {Part::MidFrom, 0, 0, "abcdef"},
        {Part::MidFrom, 2, 0, "cdef"},
        {Part::MidFrom, 5, 0, "f"},
        {Part::MidFrom, 6, 0, ""},
        {Part::MidFrom, 7, 0, ""},
        {Part::MidFrom, INT_MAX, 0, ""},
        {Part::Mid, -1, 2, "ab"},
        {Part::Mid, INT_MIN, INT_MAX, "abcdef"},
        {Part::Mid, 2, -1, ""},
        {Part::Mid, 2, 0, ""},
        {Part::Mid, 2, 3, "cde"},
        {Part::Mid, 2, 4, "cdef"},
        {Part::Mid, 2, 100, "cdef"},
        {Part::Mid, 4, INT_MAX, "ef"},
        {Part::Mid, 6, 1, ""},
        {Part::Mid, 7, 1, ""},
        {Part::Mid, -3, -3, ""},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(Take(s, c).str(), c.expected)
            << NameOf(c.part) << " " << c.first << ", " << c.count;
    }
    EXPECT_EQ(s.str(), "abcdef") << "taking a part leaves the string as it was";

    // An empty string has nothing to give, so the same rows must all come out empty whatever their
    // expected text says.
    const CString empty;
    for (const PartCase& c : cases)
        EXPECT_TRUE(Take(empty, c).IsEmpty()) << NameOf(c.part) << " " << c.first;
}

TEST(CStringParts, CountZeroBytesInsideTheText) {
    // The length is passed because a plain char pointer would end at the first zero, after "ab".
    // The six characters are a, b, zero, c, d, zero.
    const CString s("ab\0cd\0"s.c_str(), 6);
    ASSERT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.Left(4).str(), "ab\0c"s);
    // The last four start at position 2, so the part both begins and ends with a zero byte.
    EXPECT_EQ(s.Right(4).str(), "\0cd\0"s);
    EXPECT_EQ(s.Mid(2, 2).str(), "\0c"s);
    EXPECT_EQ(s.Find('d'), 4);
    EXPECT_EQ(s.Find("cd"), 3);
    // The x goes after the trailing zero: 6 + 1 = 7.
    EXPECT_EQ((s + "x").GetLength(), 7);
}

TEST(CStringFind, GivesThePositionOrMinusOne) {
    const CString s("abcabc");
    struct Case {
        const char* what;
        int start;
        int byChar;   // Find('b' or the text's first byte, start)
        int byString; // Find(text, start)
    };
    // The string has six characters, so starts 5, 6 and 7 try its last character, its end and a
    // place past it. A negative start finds nothing, whereas Mid takes it as 0. In the "abcabcd"
    // row the two searches part: the first byte is found at 0, but the whole text is longer than
    // the string.
    const Case cases[] = {
        {"bc", 0, 1, 1},   {"bc", 1, 1, 1},       {"bc", 2, 4, 4},    {"bc", 5, -1, -1},
        {"bc", 6, -1, -1}, {"bc", 7, -1, -1},     {"bc", -1, -1, -1}, {"bc", INT_MIN, -1, -1},
        {"z", 0, -1, -1},  {"abcabcd", 0, 0, -1}, {"c", 5, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Find(c.what[0], c.start), c.byChar) << "'" << c.what[0] << "' from " << c.start;
        EXPECT_EQ(s.Find(c.what, c.start), c.byString) << '"' << c.what << "\" from " << c.start;
    }
    // A null text counts as not found.
    EXPECT_EQ(s.Find(nullptr), -1);
    EXPECT_EQ(CString().Find('a'), -1);
    EXPECT_EQ(CString().Find("a"), -1);
}

TEST(CStringBuffer, TakesTheTextUpToItsZeroOrTheGivenLength) {
    CString s("old text");
    char* buffer = s.GetBuffer(32);
    // GetBuffer(32) gives room for 32 characters and the closing zero, hence 33 here.
    std::snprintf(buffer, 33, "%s", "new");
    // With no length given, the text ends at its first zero, so nothing of "old text" remains
    // behind "new".
    s.ReleaseBuffer();
    EXPECT_EQ(s.str(), "new");

    buffer = s.GetBuffer(10);
    std::snprintf(buffer, 11, "%s", "abcdefghij");
    // A given length wins over the zero: ten characters were written and four are kept.
    s.ReleaseBuffer(4);
    EXPECT_EQ(s.str(), "abcd");

    // A buffer asked smaller than the text keeps the text.
    s.GetBuffer(1);
    s.ReleaseBuffer();
    EXPECT_EQ(s.str(), "abcd");
}

TEST(CStringFormat, WritesTextsOfAnyLength) {
    CString s("before");
    const std::string long_(5000, 'x');
    s.Format("%s|%d|%s", "a", -12, long_.c_str());
    // Format replaces "before" instead of adding to it. The result is 6 + 5000 = 5006 characters,
    // which a small fixed buffer would cut short.
    EXPECT_EQ(s.str(), "a|-12|" + long_);
}

} // namespace
