// Template 130 as the resource compiler put it into orvane.exe, against the control table the
// model is generated with: both come from res/orvane.rc, but through two different readers,
// and a statement that one of them reads otherwise (an ICON whose size the compiler drops)
// would give the real dialog other controls than the tests see.
#include "platform/system/win32/win32.h"

#include "platform/dialog_template.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The built program, as a Windows path (Wine shows the Linux root as drive Z:).
std::string ProgramPath() {
    // Turns "/build/orvane.exe" into "Z:\build\orvane.exe"; a path that does not start with a
    // slash is returned as it is.
    std::string path = ORVANE_EXE_PATH;
    if (!path.empty() && path[0] == '/') {
        for (char& ch : path) {
            if (ch == '/')
                ch = '\\';
        }
        path = "Z:" + path;
    }
    return path;
}

// A string or an ordinal, as the template's class and title fields hold them.
struct NameOrOrdinal {
    // Tells which of the two members below holds the value; an absent field is an empty text, not
    // an ordinal.
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

// One control as stored. Positions and sizes are in dialog units, and the identifier takes 32 bits
// in the extended form.
struct ControlRecord {
    uint32_t exStyle = 0, style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    NameOrOrdinal className, title;
};

// The parts of the dialog header that are compared, and the controls in stored order. The point
// size and font name keep their empty values if the style asks for no font.
struct DialogRecord {
    uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    uint16_t pointSize = 0;
    std::u16string fontName;
    std::vector<ControlRecord> controls;
};

// Reads the extended dialog template (the DIALOGEX form): a header, then one record a control,
// each starting on a 4-byte boundary. Every read is checked against the resource's size.
class TemplateReader {
public:
    // Keeps the pointer without copying, so the data must stay loaded until Read has finished.
    TemplateReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Fields have no tags and are found only by reading all before them in order, so the values
    // that are not needed are read too. A failed read yields zero and leaves an error that makes
    // all later reads fail, which is why the error is checked only in the loop and at the end.
    bool Read(DialogRecord& dialog) {
        const uint16_t version = Word();
        const uint16_t signature = Word();
        // These two words set the extended form apart from the older template, whose fields lie
        // elsewhere.
        if (version != 1 || signature != 0xFFFF) {
            m_error = "not an extended dialog template";
            return false;
        }
        Dword(); // help context
        Dword(); // extended style
        dialog.style = Dword();
        const uint16_t count = Word();
        dialog.x = Short();
        dialog.y = Short();
        dialog.cx = Short();
        dialog.cy = Short();
        // Menu and class may be absent, an ordinal or a text, each of a different length, so they
        // go through Field to arrive at the caption.
        Field(); // menu
        Field(); // window class
        dialog.caption = String();
        // The font fields are stored only when the style asks for them; reading them otherwise
        // would shift everything after.
        if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
            dialog.pointSize = Word();
            Word(); // weight
            Byte(); // italic
            Byte(); // character set
            dialog.fontName = String();
        }
        // Stops at the first error, so a large count in a short resource does not add empty
        // controls.
        for (uint16_t i = 0; i < count && m_error.empty(); ++i) {
            Align();
            ControlRecord control;
            Dword(); // help context
            control.exStyle = Dword();
            control.style = Dword();
            control.x = Short();
            control.y = Short();
            control.cx = Short();
            control.cy = Short();
            control.id = Dword();
            control.className = Field();
            control.title = Field();
            // Length in bytes of the creation data that follows the control; it is passed over to
            // reach the next record.
            const uint16_t extra = Word();
            Skip(extra);
            // A control cut off by the end of the data is added as well, but Read then returns
            // false.
            dialog.controls.push_back(control);
        }
        return m_error.empty();
    }
    const std::string& Error() const { return m_error; }

private:
    // Checks without moving on. The position never passes the size, so the subtraction cannot
    // wrap: with size 10 and position 9, a word finds one byte left and fails.
    bool Take(size_t bytes) {
        if (!m_error.empty())
            return false;
        if (m_size - m_at < bytes) {
            m_error = "the template ends inside a field at byte " + std::to_string(m_at);
            return false;
        }
        return true;
    }
    uint8_t Byte() {
        if (!Take(1))
            return 0;
        return m_data[m_at++];
    }
    uint16_t Word() {
        if (!Take(2))
            return 0;
        // Low byte first: 0x34 0x12 gives 0x1234. It is put together from bytes, so the position
        // needs no alignment.
        const uint16_t value = static_cast<uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return value;
    }
    // Coordinates are signed: 0xFFFF becomes -1, not 65535.
    int Short() { return static_cast<int16_t>(Word()); }
    uint32_t Dword() {
        // The low word is read in a statement of its own, because C++ does not fix the order in
        // which the operands of | are evaluated.
        const uint32_t low = Word();
        return low | (static_cast<uint32_t>(Word()) << 16);
    }
    void Skip(size_t bytes) {
        if (Take(bytes))
            m_at += bytes;
    }
    // Counted from the start of the resource: position 26 skips 2 bytes, and at 28 the outer
    // remainder turns 4 into 0.
    void Align() { Skip((4 - m_at % 4) % 4); }
    std::u16string String() {
        std::u16string text;
        // A failed read returns zero as well, so a text without its closing zero ends at the end
        // of the data.
        for (uint16_t unit = Word(); unit != 0 && m_error.empty(); unit = Word())
            text += static_cast<char16_t>(unit);
        return text;
    }
    // The first word decides: 0xFFFF announces an ordinal in the next word, 0 means that the field
    // is empty.
    NameOrOrdinal Field() {
        NameOrOrdinal field;
        const uint16_t first = Word();
        if (first == 0xFFFF) {
            field.isOrdinal = true;
            field.ordinal = Word();
        } else if (first != 0) {
            // That word was already the first character, so it is put back in front of the rest.
            field.text = static_cast<char16_t>(first) + String();
        }
        return field;
    }

    const uint8_t* m_data;
    size_t m_size;
    // Offset of the next unread byte, never greater than the size.
    size_t m_at = 0;
    // Keeps the first error, since Take gives up before it could write another.
    std::string m_error;
};

// The table's texts are code page 932 bytes in this build; the template holds UTF-16.
std::u16string FromCodePage932(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return {};
    // A unit for each byte is enough room, as a double-byte character becomes one UTF-16 unit. The
    // length passed leaves out the closing zero, so none is written.
    std::wstring wide(static_cast<size_t>(length), L'\0');
    const int units = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, length, wide.data(),
                                            static_cast<int>(wide.size()));
    // Bytes that are not valid in the code page make the call return 0; the text is then empty and
    // differs from the template's.
    wide.resize(static_cast<size_t>(units > 0 ? units : 0));
    // wchar_t has 16 bits on Windows, so the units are copied one to one.
    return std::u16string(wide.begin(), wide.end());
}

// Texts are compared in this form, so a failed check shows readable ASCII whatever the console's
// code page.
std::string Printable(const std::u16string& text) {
    std::string shown;
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F) {
            shown += static_cast<char>(unit);
        } else {
            // A backslash, "u", four digits and the closing zero make 7 bytes.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(unit));
            shown += escape;
        }
    }
    return shown;
}

// The class of a control record: the predefined classes are stored by their ordinals.
std::string ClassName(const NameOrOrdinal& field) {
    // A class stored by name is returned as that name.
    if (!field.isOrdinal)
        return Printable(field.text);
    switch (field.ordinal) {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    default:
        // Another ordinal is shown in decimal, so 0x0087 would give "#135" and match no class name
        // of the table.
        return "#" + std::to_string(field.ordinal);
    }
}

bool SameClass(const std::string& a, const std::string& b) {
    // Class names ignore case in Windows, so "BUTTON" equals "Button". The invariant locale keeps
    // the result independent of the user's settings.
    return a.size() == b.size() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(),
                                                    -1, b.c_str(), -1) == CSTR_EQUAL;
}

class CompiledTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = ProgramPath();
        // Opened as data only: the program's code is not run and its imports are not resolved, but
        // its resources can be found.
        m_module = ::LoadLibraryExA(path.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr)
            << "cannot open " << path << " (error " << ::GetLastError() << ")";
        // The language is named, so a dialog in another language cannot be taken instead.
        HRSRC found = ::FindResourceExA(m_module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(IDD_MAIN),
                                        MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
        ASSERT_NE(found, nullptr) << "no Japanese dialog " << IDD_MAIN << " in " << path;
        HGLOBAL loaded = ::LoadResource(m_module, found);
        ASSERT_NE(loaded, nullptr);
        const auto* data = static_cast<const uint8_t*>(::LockResource(loaded));
        ASSERT_NE(data, nullptr);
        // The data lies inside the loaded module. Read copies what is needed into m_dialog, so the
        // reader can go when SetUp ends.
        TemplateReader reader(data, ::SizeofResource(m_module, found));
        ASSERT_TRUE(reader.Read(m_dialog)) << reader.Error();
        m_table = res::FindDialogTemplate(IDD_MAIN);
        ASSERT_NE(m_table, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, so the module may never have been opened.
        if (m_module != nullptr)
            ::FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    DialogRecord m_dialog;
    const res::DialogTemplate* m_table = nullptr;
};

TEST_F(CompiledTemplate, DialogMatchesTheTable) {
    EXPECT_EQ(m_dialog.style, m_table->style);
    EXPECT_EQ(m_dialog.cx, m_table->cx);
    EXPECT_EQ(m_dialog.cy, m_table->cy);
    // The table's text is converted to UTF-16 first, since the same caption has other bytes in
    // code page 932.
    EXPECT_EQ(Printable(m_dialog.caption), Printable(FromCodePage932(m_table->caption)));
    EXPECT_EQ(m_dialog.pointSize, m_table->pointSize);
    EXPECT_EQ(Printable(m_dialog.fontName), Printable(FromCodePage932(m_table->fontName)));
}

TEST_F(CompiledTemplate, EveryControlMatchesTheTable) {
    // Ends the test on a different count, because the loop uses the table's count to index both
    // lists.
    ASSERT_EQ(static_cast<int>(m_dialog.controls.size()), m_table->controlCount);
    for (int i = 0; i < m_table->controlCount; ++i) {
        const res::ControlTemplate& expected = m_table->controls[i];
        // Controls are paired by position, so a changed order fails even if the set of controls is
        // the same.
        const ControlRecord& control = m_dialog.controls[static_cast<size_t>(i)];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ", id " + std::to_string(expected.id));
        // Identifiers are 16 bits in the dialog manager: IDC_STATIC (-1) is stored as 0xFFFF.
        EXPECT_EQ(control.id & 0xFFFF, static_cast<uint32_t>(expected.id) & 0xFFFF);
        const std::string className = ClassName(control.className);
        EXPECT_TRUE(SameClass(className, expected.className))
            << className << " against " << expected.className;
        // The resource compiler adds these two styles to each control, and the table does not hold
        // them.
        EXPECT_EQ(control.style, expected.style | WS_CHILD | WS_VISIBLE)
            << std::hex << control.style << " against " << expected.style;
        EXPECT_EQ(control.exStyle, 0u);
        EXPECT_EQ(control.x, expected.x);
        EXPECT_EQ(control.y, expected.y);
        EXPECT_EQ(control.cx, expected.cx);
        EXPECT_EQ(control.cy, expected.cy);
        // The two kinds of title exclude each other: a control with a resource number must hold an
        // ordinal, the others must hold text, which may be empty.
        if (expected.resourceId != 0) {
            // An icon control names its icon by number.
            EXPECT_TRUE(control.title.isOrdinal);
            EXPECT_EQ(control.title.ordinal, expected.resourceId);
        } else {
            EXPECT_FALSE(control.title.isOrdinal);
            EXPECT_EQ(Printable(control.title.text), Printable(FromCodePage932(expected.text)));
        }
    }
}

} // namespace
