// The split of a preset file's bytes into its three fields: working folder, extension
// filter and copy destination. It is apart from the file reading so that the tests and the
// fuzz target can give it any bytes directly.
#pragma once

#include <cstddef>

namespace preset {

// The most bytes a preset file may hold; a longer file is not applied at all.
constexpr size_t kMaxFileBytes = 1000;
// One field: at most 255 bytes of text and a terminating zero byte.
constexpr size_t kFieldBytes = 256;
constexpr size_t kFieldCount = 3;

struct Fields {
    // Each zero-terminated: [0] working folder, [1] extension filter, [2] copy destination.
    char text[kFieldCount][kFieldBytes];
};

// Splits the bytes into the fields. A separator is a space met at the start of a step; the
// byte after it is copied unseen, and once field 2 has text every further separator starts
// field 3 again. One line end (LF, CRLF or CR) at the very end is not part of the last
// field. Returns false, with every field empty, when the bytes lie beyond what the reader
// holds: more than kMaxFileBytes of them, or more than 255 bytes for one field. Reads only
// data[0, length) and writes only inside fields.
bool SplitPreset(const unsigned char* data, size_t length, Fields& fields);

} // namespace preset
