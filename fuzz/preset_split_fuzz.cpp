// Fuzzes the preset split: any bytes, on a buffer of exactly their size so that a read past
// the data shows under AddressSanitizer. Each result is checked against a plain model of
// the split over ample buffers: where the model keeps every field within 255 bytes and the
// file within 1000, the fields must be the model's; otherwise the split must refuse the
// file with every field empty.
#include "preset/preset_split.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Model {
    bool held = true;
    std::string fields[preset::kFieldCount];
};

// The split as the file describes it, with room for anything: a read buffer padded with
// zeros and fields as long as they grow. Text ends at a field's first zero byte.
Model Reference(const uint8_t* data, size_t size) {
    Model model;
    if (size > preset::kMaxFileBytes) {
        model.held = false;
        return model;
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n')
        bytes.resize(bytes.size() - 2);
    else if (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    const size_t n = bytes.size();
    bytes.resize(2 * n + 1, 0);

    std::vector<uint8_t> field[preset::kFieldCount];
    for (auto& f : field)
        f.assign(2 * n + 2, 0);
    size_t current = 0, put = 0, at = 0;
    for (size_t step = 0; step < n; ++step) {
        if (bytes[at] == ' ') {
            current = field[1][0] == 0 ? 1 : 2;
            put = 0;
            ++at;
        }
        if (at < n && put >= preset::kFieldBytes - 1)
            model.held = false;
        field[current][put++] = bytes[at++];
    }
    for (size_t i = 0; i < preset::kFieldCount; ++i)
        model.fields[i] = reinterpret_cast<const char*>(field[i].data());
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's bytes on the heap, nothing after them.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    if (size > 0)
        std::memcpy(exact.get(), data, size);

    preset::Fields fields;
    std::memset(&fields, 0x5A, sizeof(fields)); // the split must clear what it does not set
    const bool held = preset::SplitPreset(exact.get(), size, fields);

    for (const auto& text : fields.text) {
        if (text[preset::kFieldBytes - 1] != '\0')
            std::abort(); // a field without its terminator
    }
    const Model model = Reference(data, size);
    if (held != model.held)
        std::abort();
    for (size_t i = 0; i < preset::kFieldCount; ++i) {
        const std::string got = fields.text[i];
        if (got != (held ? model.fields[i] : std::string()))
            std::abort();
    }
    return 0;
}
