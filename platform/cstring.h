// CString: an 8-bit, length-counted byte string in the program's code page (code page 932 on
// Windows, whatever the process's; the locale's character set on POSIX). Shared by every
// backend of both axes; only its double-byte rule asks the system backend (sys::IsLeadByte).
//
// Lengths and positions count bytes. The part rules are the ones the handlers rely on:
// Left with a negative count is empty; Mid from a negative position starts at 0; a part
// asked longer than the string is the whole string (or the rest of it); a search that
// finds nothing gives -1, and so does one that starts before the string or past its end.
// Searches follow the code page's double-byte rules: a match starts where a character does.
#pragma once

#include <cstdarg>
#include <string>

namespace sys {
// True when the byte starts a double-byte character in the current code page. The system
// backend provides it (system_<name>.cpp) with the OS services of platform/system.h; it is
// declared here, at the bottom of the platform, because the string's searches follow it.
bool IsLeadByte(unsigned char byte);
} // namespace sys

class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    CString(const char* text, int length) : m_s(text ? text : "", length > 0 ? length : 0) {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}
    explicit CString(std::string s) : m_s(std::move(s)) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char* GetString() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    char GetAt(int index) const { return m_s.at(static_cast<size_t>(index)); }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;

    CString& operator=(const char* text) {
        m_s = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_s += other.m_s;
        return *this;
    }
    CString& operator+=(const char* text) {
        if (text)
            m_s += text;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }

    // printf-style formatting; the result replaces the string.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // A writable buffer of at least minLength bytes plus a terminator; ReleaseBuffer takes
    // the text up to its first zero byte (or newLength bytes when that is not negative).
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) {
        return CString(a.m_s + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b) {
        return CString((a ? a : "") + b.m_s);
    }

private:
    std::string m_s;
};
