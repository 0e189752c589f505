// The operating-system services on the platform's own backend (POSIX here, Win32 under
// Wine): names, the current directory, the executable's path and folder creation, in real
// temporary folders.
#include "os_facts.h"

#include "platform/path_limits.h"
#include "platform/system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr char kMarker = '#';

std::string CurrentDirectory() {
    char buffer[1024] = {};
    const uint32_t length = sys::GetCurrentDirectoryA(sizeof(buffer), buffer);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(buffer));
    return buffer;
}

// The folder a test started in comes back however the test ends.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override { start_ = CurrentDirectory(); }
    void TearDown() override { sys::SetCurrentDirectoryA(start_.c_str()); }

    std::string start_;
    testsupport::TempDir temp_;
};

TEST(Names, MachineAndUserAreWhatTheSystemReports) {
    const struct {
        const char* what;
        BOOL (*get)(char*, uint32_t*);
        std::string reported;
        bool sizeCountsTerminator;
    } cases[] = {
        {"machine", sys::GetComputerNameA, platformtest::ReportedMachineName(), false},
        {"user", sys::GetUserNameA, platformtest::ReportedUserName(), true},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.reported.empty()) << "the system reports no " << c.what << " name";
        // As the dialog asks: a zero-filled buffer of 256 bytes.
        char buffer[256] = {};
        uint32_t size = sizeof(buffer);
        ASSERT_TRUE(c.get(buffer, &size)) << c.what;
        EXPECT_EQ(std::string(buffer), c.reported) << c.what;
        EXPECT_EQ(size, c.reported.size() + (c.sizeCountsTerminator ? 1 : 0)) << c.what;

        // Too small a buffer fails, writes nothing past its size and tells the size needed.
        char small[16];
        std::memset(small, kMarker, sizeof(small));
        size = 1;
        EXPECT_FALSE(c.get(small, &size)) << c.what;
        EXPECT_EQ(size, c.reported.size() + 1) << c.what;
        for (size_t i = 1; i < sizeof(small); ++i)
            ASSERT_EQ(small[i], kMarker) << c.what << " wrote past the size";
    }
}

using CurrentDirectoryTest = InTempFolder;

TEST_F(CurrentDirectoryTest, RoundTripsThroughSetAndGet) {
    ASSERT_TRUE(sys::SetCurrentDirectoryA(temp_.path().c_str()));
    EXPECT_EQ(CurrentDirectory(), temp_.path());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), temp_.path()));

    // A folder given with a trailing separator comes back without it.
    const std::string sub = temp_ / "sub";
    fs::create_directory(sub);
    ASSERT_TRUE(sys::SetCurrentDirectoryA((sub + sys::kPathSeparator).c_str()));
    EXPECT_EQ(CurrentDirectory(), sub);

    // A relative folder is taken from the current one.
    ASSERT_TRUE(sys::SetCurrentDirectoryA(".."));
    EXPECT_EQ(CurrentDirectory(), temp_.path());
}

TEST_F(CurrentDirectoryTest, ARootEndsWithItsSeparator) {
    // POSIX "/", Windows the drive's root: "C:\".
    const std::string here = CurrentDirectory();
    const std::string root = fs::path(here).root_path().string();
    ASSERT_TRUE(sys::SetCurrentDirectoryA(root.c_str())) << root;
    const std::string shown = CurrentDirectory();
    EXPECT_EQ(shown, root);
    EXPECT_EQ(shown.back(), sys::kPathSeparator[0]);
}

TEST_F(CurrentDirectoryTest, AFailedChangeLeavesItWhereItWas) {
    ASSERT_TRUE(sys::SetCurrentDirectoryA(temp_.path().c_str()));
    temp_.Write("a file");
    for (const std::string& folder :
         {temp_ / "missing", temp_ / "a file", (temp_ / "missing") + sys::kPathSeparator + "deeper",
          std::string()}) {
        EXPECT_FALSE(sys::SetCurrentDirectoryA(folder.c_str())) << folder;
        EXPECT_EQ(CurrentDirectory(), temp_.path()) << folder;
    }
    EXPECT_FALSE(sys::SetCurrentDirectoryA(nullptr));
    EXPECT_EQ(CurrentDirectory(), temp_.path());
}

TEST_F(CurrentDirectoryTest, TooSmallABufferGetsNothingAndTheSizeNeeded) {
    ASSERT_TRUE(sys::SetCurrentDirectoryA(temp_.path().c_str()));
    char small[8];
    std::memset(small, kMarker, sizeof(small));
    EXPECT_EQ(sys::GetCurrentDirectoryA(4, small), temp_.path().size() + 1);
    for (size_t i = 4; i < sizeof(small); ++i)
        ASSERT_EQ(small[i], kMarker) << "wrote past the size";
}

TEST(ModulePath, NamesThisTestProgram) {
    char path[260] = {};
    const uint32_t length = sys::GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof(path));
    EXPECT_EQ(length, std::strlen(path));
    const fs::path program(path);
    EXPECT_TRUE(program.is_absolute()) << path;
    EXPECT_EQ(program.stem().string(), "test_platform") << path;
    EXPECT_TRUE(fs::is_regular_file(program)) << path;

    // A buffer too small holds the path cut to fit, terminated, and the size comes back.
    char small[16];
    std::memset(small, kMarker, sizeof(small));
    EXPECT_EQ(sys::GetModuleFileNameA(nullptr, small, 5), 5u);
    EXPECT_EQ(std::string(small), std::string(path, 4));
    for (size_t i = 5; i < sizeof(small); ++i)
        ASSERT_EQ(small[i], kMarker) << "wrote past the size";
}

using MakeFolder = InTempFolder;

TEST_F(MakeFolder, MakesOneFolderAndRefusesWhatItCannot) {
    const std::string made = temp_ / "new";
    EXPECT_EQ(sys::_mkdir(made.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(made));

    // An existing folder, a name taken by a file, a missing parent: refused, nothing made.
    temp_.Write("taken", std::string("keep me"));
    EXPECT_EQ(sys::_mkdir(made.c_str()), -1);
    EXPECT_EQ(sys::_mkdir((temp_ / "taken").c_str()), -1);
    EXPECT_EQ(testsupport::ReadFile(temp_ / "taken"), "keep me");
    const std::string orphan = (temp_ / "no parent") + sys::kPathSeparator + "child";
    EXPECT_EQ(sys::_mkdir(orphan.c_str()), -1);
    EXPECT_FALSE(fs::exists(temp_ / "no parent"));
    EXPECT_EQ(sys::_mkdir(nullptr), -1);

    // A relative name is made in the current folder.
    ASSERT_TRUE(sys::SetCurrentDirectoryA(temp_.path().c_str()));
    EXPECT_EQ(sys::_mkdir("relative"), 0);
    EXPECT_TRUE(fs::is_directory(temp_ / "relative"));
}

} // namespace
