// The Win32 copy when a read fails half-way through the file: the destination, already
// made and partly written, is removed again.
#include "platform/win32/win32.h"

#include "platform/system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Win32Copy, AReadThatFailsHalfWayLeavesNoDestination) {
    testsupport::TempDir dir;
    std::string content(1024 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 131 + i / 4096);
    dir.Write("source.jpg", content);
    const std::string source = dir / "source.jpg";
    const std::string destination = dir / "copy.jpg";

    // Another handle locks a region past the first read, so the copy's reads reach it only
    // after the destination is made and written to.
    HANDLE holder = ::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::LockFile(holder, 700 * 1024, 0, 100 * 1024, 0));

    EXPECT_FALSE(sys::CopyFileA(source.c_str(), destination.c_str(), TRUE));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
    EXPECT_FALSE(testsupport::Exists(destination));

    ::UnlockFile(holder, 700 * 1024, 0, 100 * 1024, 0);
    ::CloseHandle(holder);
    ASSERT_TRUE(sys::CopyFileA(source.c_str(), destination.c_str(), TRUE));
    EXPECT_EQ(testsupport::ReadFile(destination), content);
}

} // namespace
