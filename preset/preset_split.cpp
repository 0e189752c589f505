#include "preset/preset_split.h"

#include <cstring>

namespace preset {

namespace {

constexpr size_t kMaxFieldText = kFieldBytes - 1;

// Bytes past the data read as zero, as the zero-filled rest of the read buffer would.
unsigned char ByteAt(const unsigned char* data, size_t length, size_t at) {
    return at < length ? data[at] : 0;
}

} // namespace

bool SplitPreset(const unsigned char* data, size_t length, Fields& fields) {
    std::memset(&fields, 0, sizeof(fields));
    if (length > kMaxFileBytes || (length > 0 && data == nullptr))
        return false;

    // An editor ends the last line with a line end; it belongs to no field.
    if (length >= 2 && data[length - 2] == '\r' && data[length - 1] == '\n')
        length -= 2;
    else if (length >= 1 && (data[length - 1] == '\n' || data[length - 1] == '\r'))
        length -= 1;

    // Deliberate: only a space met as the step begins separates, so of two spaces in a row the
    // second is a field byte, and every separator after the second starts field 3 again:
    // presets written for this reader rely on that split.
    // The step runs once per byte of data but takes one byte more for every separator, so
    // it reads past the data by as many zero bytes as there were separators. Those zeros
    // close the field written last; a restarted field 3 is cut after its new text by them.
    char* field = fields.text[0];
    size_t at = 0;  // read position
    size_t put = 0; // write position inside `field`
    for (size_t step = 0; step < length; ++step) {
        if (ByteAt(data, length, at) == ' ') {
            field = fields.text[1][0] == '\0' ? fields.text[1] : fields.text[2];
            put = 0;
            ++at;
        }
        const bool fromData = at < length;
        const unsigned char byte = ByteAt(data, length, at++);
        if (put >= kMaxFieldText) {
            // The last byte of every field stays its terminator. Only a byte of the file
            // landing there means the field is too long; the zeros read past the data
            // would change nothing.
            if (fromData) {
                std::memset(&fields, 0, sizeof(fields));
                return false;
            }
            continue;
        }
        field[put++] = static_cast<char>(byte);
    }
    return true;
}

} // namespace preset
