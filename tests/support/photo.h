// Test content that stands for a photo: bytes of their own at every offset, so that a partial
// copy, or one file's bytes in another's place, could not pass for the whole file.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// `size` bytes; files made with different seeds differ.
inline std::string Photo(size_t size, int seed) {
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed) * 17 + i / 251) & 0xff);
    return content;
}

} // namespace testsupport
