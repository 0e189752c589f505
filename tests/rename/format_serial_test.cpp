// The serial text: the last `width` bytes of seven zeros and the number's decimal text.
#include "dialog/orvane_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct SerialCase {
    int width;
    int number;
    const char* text;
};

const SerialCase kSerialCases[] = {
    // Zero-filled up to the width.
    {4, 0, "0000"},
    {3, 0, "000"},
    {4, 42, "0042"},
    {3, 7, "007"},
    // Exactly the width: whole.
    {3, 999, "999"},
    {4, 9999, "9999"},
    // Longer than the width: the leading digits go, so serials wrap.
    {3, 1000, "000"},
    {3, 1001, "001"},
    {4, 10000, "0000"},
    {4, 10001, "0001"},
    {4, 12345, "2345"},
    // Negative: the sign stays while sign and digits fit.
    {4, -5, "00-5"},
    {3, -5, "0-5"},
    {4, -123, "-123"},
    {3, -12, "-12"},
    {4, -1234, "1234"},
    {3, -123, "123"},
    // The ends of the integer range.
    {4, INT_MAX, "3647"},
    {4, INT_MIN, "3648"},
    {3, INT_MAX, "647"},
    {3, INT_MIN, "648"},
    // Widths up to 8 come from within the padded text; the run uses only 3 and 4.
    {8, 5, "00000005"},
    {8, -5, "000000-5"},
    {1, 1234, "4"},
    {8, INT_MIN, "47483648"},
};

TEST(FormatSerial, GivesExactlyWidthBytesAndAZeroByte) {
    COrvane dialog;
    for (const SerialCase& c : kSerialCases) {
        // Marked bytes around the text show any write past width + 1.
        char out[16];
        std::memset(out, '#', sizeof(out));
        dialog.FormatSerial(c.number, out, c.width);
        EXPECT_EQ(std::string(out), c.text) << "width " << c.width << ", number " << c.number;
        EXPECT_EQ(out[c.width], '\0');
        for (size_t i = static_cast<size_t>(c.width) + 1; i < sizeof(out); ++i)
            ASSERT_EQ(out[i], '#') << "byte " << i << " written for number " << c.number;
    }
}

} // namespace
