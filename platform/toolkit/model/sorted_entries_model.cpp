#include "platform/toolkit/model/sorted_entries.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstring>

namespace model {

std::string SortedEntries::KeyOf(const CString& text) {
    std::string folded(text.GetString(), static_cast<size_t>(text.GetLength()));
    for (char& ch : folded) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    // strxfrm stops at the first zero byte, which a list entry cannot hold anyway.
    const size_t size = std::strxfrm(nullptr, folded.c_str(), 0);
    std::string key(size + 1, '\0');
    std::strxfrm(key.data(), folded.c_str(), key.size());
    key.resize(size);
    return key;
}

uint64_t SortedEntries::PrefixOf(const std::string& key) {
    // Collation keys hold no zero byte, so zero padding orders a short key before every key
    // it begins, and comparing prefixes as numbers is comparing their bytes in order.
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

bool SortedEntries::Before(uint64_t prefix, const std::string& key, const Slot& slot) {
    if (prefix != slot.prefix)
        return prefix < slot.prefix;
    return key < slot.entry->key;
}

int SortedEntries::Insert(const CString& text) {
    auto entry = std::make_unique<Entry>(Entry{KeyOf(text), text});
    const std::string& key = entry->key;
    const uint64_t prefix = PrefixOf(key);
    if (m_blocks.empty())
        m_blocks.emplace_back();
    // The first block whose last key is greater than the new key takes it (upper bound, so
    // equal keys go after the ones already there); past every block, the last one does.
    size_t block = static_cast<size_t>(
        std::upper_bound(m_blocks.begin(), m_blocks.end() - 1, key,
                         [prefix](const std::string& k, const Block& b) {
                             return Before(prefix, k, b.back());
                         }) -
        m_blocks.begin());
    Block& target = m_blocks[block];
    auto at = std::upper_bound(
        target.begin(), target.end(), key,
        [prefix](const std::string& k, const Slot& slot) { return Before(prefix, k, slot); });
    int index = static_cast<int>(at - target.begin());
    for (size_t i = 0; i < block; ++i)
        index += static_cast<int>(m_blocks[i].size());
    target.insert(at, Slot{prefix, std::move(entry)});
    if (target.size() > 2 * kBlockSize) {
        Block upper(std::make_move_iterator(target.begin() + kBlockSize),
                    std::make_move_iterator(target.end()));
        target.resize(kBlockSize);
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    }
    ++m_count;
    m_cacheBlock = 0;
    m_cacheFirst = 0;
    return index;
}

int SortedEntries::Append(const CString& text) {
    if (m_blocks.empty() || m_blocks.back().size() >= 2 * kBlockSize)
        m_blocks.emplace_back();
    m_blocks.back().push_back(Slot{0, std::make_unique<Entry>(Entry{std::string(), text})});
    return m_count++;
}

void SortedEntries::Clear() {
    m_blocks.clear();
    m_count = 0;
    m_cacheBlock = 0;
    m_cacheFirst = 0;
}

void SortedEntries::Reserve(size_t entries) { m_blocks.reserve(entries / kBlockSize + 1); }

const CString* SortedEntries::At(int index) const {
    if (index < 0 || index >= m_count)
        return nullptr;
    if (index < m_cacheFirst) {
        m_cacheBlock = 0;
        m_cacheFirst = 0;
    }
    while (index - m_cacheFirst >= static_cast<int>(m_blocks[m_cacheBlock].size())) {
        m_cacheFirst += static_cast<int>(m_blocks[m_cacheBlock].size());
        ++m_cacheBlock;
    }
    return &m_blocks[m_cacheBlock][static_cast<size_t>(index - m_cacheFirst)].entry->text;
}

} // namespace model
