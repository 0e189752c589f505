// The Win32 copy when a read fails after the destination is made: the destination, made and
// perhaps partly written, is removed again.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/system.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// On Windows a region that another handle locks cannot be read: the copy's reads reach it
// only after the destination is made and written to.
TEST(Win32Copy, AReadOfALockedRegionHalfWayLeavesNoDestination) {
    if (testsupport::UnderWine())
        GTEST_SKIP() << "Wine does not hold a byte-range lock against the same process's reads";
    testsupport::TempDir dir;
    std::string content(1024 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 131 + i / 4096);
    dir.Write("source.jpg", content);
    const std::string source = dir / "source.jpg";
    const std::string destination = dir / "copy.jpg";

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

// Under Wine the process's own memory file opens like any file and its first read fails
// (address 0 is not mapped): the destination is made by then, and must go again.
TEST(Win32Copy, AReadThatFailsAfterTheDestinationIsMadeLeavesNoDestination) {
    if (!testsupport::UnderWine())
        GTEST_SKIP() << "needs Wine's view of the host's file system";
    testsupport::TempDir dir;
    const std::string destination = dir / "copy.jpg";

    EXPECT_FALSE(sys::CopyFileA("Z:\\proc\\self\\mem", destination.c_str(), TRUE));
    const DWORD error = ::GetLastError();
    EXPECT_NE(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(testsupport::Exists(destination));
    EXPECT_TRUE(dir.Files().empty());
}

// Under Wine the host's devices and FIFOs open like files: a device of no length read as a
// preset would apply an empty one, and copied it would never end. Neither is read.
TEST(Win32Special, AHostDeviceIsNeitherReadNorCopied) {
    if (!testsupport::UnderWine())
        GTEST_SKIP() << "needs Wine's view of the host's file system";
    testsupport::TempDir dir;
    for (const char* device : {"Z:\\dev\\zero", "Z:\\dev\\urandom", "Z:\\dev\\null"}) {
        SCOPED_TRACE(device);
        try {
            CFile file(device, CFile::modeRead | CFile::typeBinary);
            ADD_FAILURE() << "opened for reading";
        } catch (CFileException* error) {
            EXPECT_EQ(error->m_cause, CFileException::accessDenied);
            error->Delete();
        }
        EXPECT_FALSE(sys::CopyFileA(device, (dir / "copy.jpg").c_str(), TRUE));
        EXPECT_TRUE(dir.Files().empty());
    }
}

} // namespace

namespace {

// A copy takes the source's attributes only once it has its name: until then its spare stays
// hidden and takes none of them, so that what a kill leaves beside the photos is a hidden
// spare, not a visible (or a read-only) one.
TEST(Win32Copy, TheSourcesAttributesComeWithTheNameAndNotBefore) {
    testsupport::TempDir dir;
    dir.Write("a.jpg", "the photo");
    const std::string source = dir / "a.jpg";
    ASSERT_TRUE(::CreateDirectoryA((dir / "new").c_str(), nullptr));
    const std::string destination = dir / "new" + "\\a0000.jpg";
    ASSERT_TRUE(
        ::SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

    sys::CopyBatch batch;
    ASSERT_EQ(batch.Add(source.c_str(), destination.c_str()), 0);
    // The spare is the one file in the destination's folder.
    WIN32_FIND_DATAA found{};
    HANDLE listing = ::FindFirstFileA((dir / "new" + "\\*").c_str(), &found);
    ASSERT_NE(listing, INVALID_HANDLE_VALUE);
    std::string spare;
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            spare = found.cFileName;
    } while (::FindNextFileA(listing, &found));
    ::FindClose(listing);
    ASSERT_FALSE(spare.empty());
    const DWORD spareAttributes = ::GetFileAttributesA((dir / "new" + "\\" + spare).c_str());
    EXPECT_NE(spareAttributes & FILE_ATTRIBUTE_HIDDEN, 0u) << spare << ": " << spareAttributes;
    EXPECT_EQ(spareAttributes & FILE_ATTRIBUTE_READONLY, 0u) << spare << ": " << spareAttributes;

    ASSERT_EQ(batch.NameNext(), 0);
    const DWORD copied = ::GetFileAttributesA(destination.c_str());
    EXPECT_EQ(copied & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE))
        << copied;
    EXPECT_EQ(testsupport::ReadFile(destination), "the photo");

    // The folder goes with the test: nothing of it may be read-only.
    ::SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
