// The serial text of one file in a numbered run.
#include "dialog/orvane_dialog.h"

#include <cstring>

// Deliberate: a number wider than the serial loses its leading digits and a negative one
// its sign when they do not fit (-1234 gives 1234): the width never changes, and a run that
// reaches a name twice stops at the first name that exists.
// Seven zeros go in front of the decimal text and the last `width` bytes are kept, so a short
// number is zero-filled and a long one loses its leading digits (999 + 1 with width 3 gives
// 000 again). The padded text is at least 8 bytes, so widths up to 8 come from within it;
// a wider field is filled with further zeros rather than read from before the text.
void COrvane::FormatSerial(int number, char* out, int width) {
    char decimal[20];
    char padded[50];
    std::memset(decimal, 0, sizeof(decimal));
    std::memset(padded, 0, sizeof(padded));

    sys::_itoa_s(number, decimal, sizeof(decimal), 10);
    sys::strcat_s(padded, sizeof(padded), "0000000");
    sys::strcat_s(padded, sizeof(padded), decimal);

    if (width < 0)
        width = 0;
    const int length = static_cast<int>(std::strlen(padded));
    for (int i = 0; i < width; ++i) {
        const int from = length - width + i;
        out[i] = from >= 0 ? padded[from] : '0';
    }
    out[width] = '\0';
}
