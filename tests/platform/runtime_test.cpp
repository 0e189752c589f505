// The runtime routines written once for every backend: atoi, _itoa_s, strcat_s and
// _splitpath_s. Each buffer is larger than the size passed and filled with a marker, so a
// write past the size shows.
#include "platform/path_limits.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr char kMarker = '#';

// A buffer larger than any size the tests pass, marked beyond its starting text.
struct Guarded {
    explicit Guarded(const char* start = "") {
        std::memset(bytes, kMarker, sizeof(bytes));
        std::memcpy(bytes, start, std::strlen(start) + 1);
    }
    char bytes[64];
};

TEST(Atoi, ReadsBlanksSignAndDigitsUpToTheFirstOtherByte) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {" \t\n\v\f\r42", 42},
        {"+7", 7},
        {"-7", -7},
        {"-0", 0},
        {"12abc", 12},
        {"1 2", 1},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Past the range the value stays at the nearest end rather than wrapping.
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::atoi(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(sys::atoi(nullptr), 0);
}

TEST(ItoaS, WritesDecimalTextOrNothingWhenItDoesNotFit) {
    const struct {
        int value;
        size_t size;
        int radix;
        int result;
        const char* text;
    } cases[] = {
        {0, 10, 10, 0, "0"},
        {123, 10, 10, 0, "123"},
        {-45, 10, 10, 0, "-45"},
        {999999999, 10, 10, 0, "999999999"}, // nine digits and the terminator: exact fit
        {-99999999, 10, 10, 0, "-99999999"},
        {1000000000, 10, 10, ERANGE, ""},
        {INT_MAX, 10, 10, ERANGE, ""},
        {INT_MAX, 20, 10, 0, "2147483647"},
        {INT_MIN, 20, 10, 0, "-2147483648"},
        {INT_MIN, 12, 10, 0, "-2147483648"},
        {INT_MIN, 11, 10, ERANGE, ""},
        {7, 1, 10, ERANGE, ""},
        {255, 10, 16, 0, "ff"},
        {-1, 20, 16, 0, "ffffffff"},
        {5, 10, 2, 0, "101"},
        {5, 10, 1, EINVAL, ""},
        {5, 10, 37, EINVAL, ""},
    };
    for (const auto& c : cases) {
        Guarded buffer;
        EXPECT_EQ(sys::_itoa_s(c.value, buffer.bytes, c.size, c.radix), c.result)
            << c.value << " in " << c.size << " radix " << c.radix;
        EXPECT_STREQ(buffer.bytes, c.text) << c.value << " in " << c.size;
        for (size_t i = c.size; i < sizeof(buffer.bytes); ++i)
            ASSERT_EQ(buffer.bytes[i], kMarker) << c.value << " wrote past " << c.size;
    }
    EXPECT_EQ(sys::_itoa_s(1, nullptr, 10, 10), EINVAL);
    Guarded none;
    none.bytes[0] = kMarker;
    EXPECT_EQ(sys::_itoa_s(1, none.bytes, 0, 10), EINVAL);
    EXPECT_EQ(none.bytes[0], kMarker);
}

TEST(StrcatS, AppendsWithinTheSizeOrEmptiesTheBuffer) {
    const struct {
        const char* start;
        size_t size;
        const char* text;
        int result;
        const char* after;
    } cases[] = {
        {"abc", 10, "def", 0, "abcdef"},
        {"", 10, "", 0, ""},
        {"", 10, "123456789", 0, "123456789"},
        {"abcd", 10, "efghi", 0, "abcdefghi"}, // nine bytes and the terminator: exact fit
        {"abcd", 10, "efghij", ERANGE, ""},
        {"0000000", 50, "12", 0, "000000012"},
        {"", 1, "", 0, ""},
        {"", 1, "a", ERANGE, ""},
    };
    for (const auto& c : cases) {
        Guarded buffer(c.start);
        EXPECT_EQ(sys::strcat_s(buffer.bytes, c.size, c.text), c.result)
            << '"' << c.start << "\" + \"" << c.text << "\" in " << c.size;
        EXPECT_STREQ(buffer.bytes, c.after);
        for (size_t i = c.size; i < sizeof(buffer.bytes); ++i)
            ASSERT_EQ(buffer.bytes[i], kMarker) << c.start << " + " << c.text;
    }

    // A buffer with no terminator inside its size is refused, not read past.
    Guarded unterminated;
    std::memset(unterminated.bytes, 'z', 10);
    EXPECT_EQ(sys::strcat_s(unterminated.bytes, 10, "a"), EINVAL);
    EXPECT_EQ(unterminated.bytes[0], '\0');

    Guarded buffer("abc");
    EXPECT_EQ(sys::strcat_s(buffer.bytes, 10, nullptr), EINVAL);
    EXPECT_EQ(buffer.bytes[0], '\0');
    EXPECT_EQ(sys::strcat_s(nullptr, 10, "a"), EINVAL);
    EXPECT_EQ(sys::strcat_s(buffer.bytes, 0, "a"), EINVAL);
}

struct Split {
    int result;
    std::string drive, dir, name, ext;
};

Split SplitPath(const char* path, size_t driveSize = 3, size_t dirSize = 256) {
    char drive[8], dir[256], name[256], ext[256];
    std::memset(drive, kMarker, sizeof(drive));
    Split split;
    split.result = sys::_splitpath_s(path, drive, driveSize, dir, dirSize, name, sizeof(name), ext,
                                     sizeof(ext));
    for (size_t i = driveSize; i < sizeof(drive); ++i)
        EXPECT_EQ(drive[i], kMarker)
            << "the drive was written past its size for " << (path ? path : "(null)");
    split.drive = drive;
    split.dir = dir;
    split.name = name;
    split.ext = ext;
    return split;
}

TEST(SplitpathS, SplitsDriveFolderNameAndExtension) {
    const struct {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\dir\\sub\\name.ext", "C:", "\\dir\\sub\\", "name", ".ext"},
        {"C:/a/b.c.d", "C:", "/a/", "b.c", ".d"},
        {"C:\\a/b\\c", "C:", "\\a/b\\", "c", ""},
        {"\\\\server\\share\\f.txt", "", "\\\\server\\share\\", "f", ".txt"},
        {"/usr/local/bin/tool", "", "/usr/local/bin/", "tool", ""},
        {"name", "", "", "name", ""},
        {"C:", "C:", "", "", ""},
        {"C:name.txt", "C:", "", "name", ".txt"},
        {"dir.x\\file", "", "dir.x\\", "file", ""},
        {".hidden", "", "", "", ".hidden"},
        {"a\\", "", "a\\", "", ""},
        {"C:\\dir\\\\doubled", "C:", "\\dir\\\\", "doubled", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const Split split = SplitPath(c.path);
        EXPECT_EQ(split.result, 0) << c.path;
        EXPECT_EQ(split.drive, c.drive) << c.path;
        EXPECT_EQ(split.dir, c.dir) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
        EXPECT_EQ(split.ext, c.ext) << c.path;
    }
}

TEST(SplitpathS, AsThePresetReaderCallsIt) {
    // Drive of three bytes and folder of 256, without name or extension.
    char drive[3] = {'x', 'x', 'x'};
    char dir[256];
    std::memset(dir, 'x', sizeof(dir));
    EXPECT_EQ(sys::_splitpath_s("D:\\tools\\orvane\\orvane.exe", drive, sizeof(drive), dir,
                                sizeof(dir), nullptr, 0, nullptr, 0),
              0);
    EXPECT_STREQ(drive, "D:");
    EXPECT_STREQ(dir, "\\tools\\orvane\\");
}

TEST(SplitpathS, APartTooLongForItsBufferClearsEveryPart) {
    Split split = SplitPath("C:\\abcd\\x.y", 3, 6); // "\abcd\" needs 7 bytes
    EXPECT_EQ(split.result, ERANGE);
    EXPECT_EQ(split.drive + split.dir + split.name + split.ext, "");

    split = SplitPath("C:\\abcd\\x.y", 2); // "C:" needs 3 bytes
    EXPECT_EQ(split.result, ERANGE);
    EXPECT_EQ(split.drive + split.dir + split.name + split.ext, "");

    split = SplitPath("C:\\abc\\x.y", 3, 6); // exactly fits
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(split.dir, "\\abc\\");

    split = SplitPath(nullptr);
    EXPECT_EQ(split.result, EINVAL);
    EXPECT_EQ(split.drive + split.dir + split.name + split.ext, "");
}

} // namespace

namespace {

TEST(PathLimits, APathFitsOnlyWhenItAndEachNameAreWithinTheSystemsLimits) {
    const std::string sep = sys::kPathSeparator;
    const std::string longestName(static_cast<size_t>(sys::kMaxNameBytes), 'n');
    // A path of short names, exactly `length` bytes long.
    auto pathOf = [&](size_t length) {
        std::string path;
        while (path.size() < length)
            path += path.size() % 8 == 0 ? sep : std::string("d");
        return path;
    };
    struct Case {
        std::string path;
        bool fits;
    };
    const Case cases[] = {
        {"a" + sep + "b.jpg", true},
        {longestName, true},
        {longestName + "n", false},
        {"a" + sep + longestName + sep + "b", true},
        {"a" + sep + longestName + "n" + sep + "b", false},
        {pathOf(static_cast<size_t>(sys::kMaxPathBytes)), true},
        {pathOf(static_cast<size_t>(sys::kMaxPathBytes) + 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::FitsPathLimits(c.path.c_str()), c.fits) << c.path.size();
    EXPECT_FALSE(sys::FitsPathLimits(nullptr));
}

} // namespace
