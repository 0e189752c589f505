#include "platform/cstring.h"

#include <cstdio>
#include <cstring>
#include <vector>

CString CString::Left(int count) const {
    if (count < 0)
        count = 0;
    if (count >= GetLength())
        return *this;
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count < 0)
        count = 0;
    if (count >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }

CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    const int length = GetLength();
    if (first > length)
        first = length;
    if (count > length - first)
        count = length - first;
    if (first == 0 && count == length)
        return *this;
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// Searches follow the code page's double-byte rules, like the toolkit's multibyte CString:
// a match starts only where a character starts, so the second byte of a double-byte
// character ("\" in "\x83\x5C") is never found as a character of its own. A start before
// the string or past its end finds nothing.
namespace {

bool StartsCharacter(const std::string& s, size_t at, size_t& from) {
    // `from` is the start of a character at or before `at`; walk forward from it.
    while (from < at) {
        const unsigned char byte = static_cast<unsigned char>(s[from]);
        from += sys::IsLeadByte(byte) && from + 1 < s.size() ? 2 : 1;
    }
    return from == at;
}

} // namespace

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    size_t from = 0;
    for (size_t at = m_s.find(ch, static_cast<size_t>(start)); at != std::string::npos;
         at = m_s.find(ch, at + 1)) {
        if (StartsCharacter(m_s, at, from))
            return static_cast<int>(at);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const {
    if (sub == nullptr || start < 0 || start > GetLength())
        return -1;
    size_t from = 0;
    for (size_t at = m_s.find(sub, static_cast<size_t>(start)); at != std::string::npos;
         at = m_s.find(sub, at + 1)) {
        if (StartsCharacter(m_s, at, from))
            return static_cast<int>(at);
    }
    return -1;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        m_s.clear();
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    m_s.assign(buffer.data(), static_cast<size_t>(needed));
}

char* CString::GetBuffer(int minLength) {
    const size_t want = minLength > 0 ? static_cast<size_t>(minLength) : 0;
    if (m_s.size() < want)
        m_s.resize(want, '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    if (static_cast<size_t>(newLength) < m_s.size())
        m_s.resize(static_cast<size_t>(newLength));
}
