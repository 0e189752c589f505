// Paths whose bytes are no text of code page 932 (a lead byte with no second byte), handed to
// every file call of the Windows backend, beside the files and folders their lossy conversion
// would name: "a\x81.jpg" read by the system's own conversion is "a・jpg" or "a・.jpg". Each
// call must fail as an invalid name and leave those look-alikes as they are.
#include "platform/system/win32/win32.h"

#include "platform/file.h"
#include "platform/system.h"
#include "platform/system/native.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void MakeWideFile(const std::wstring& path, const std::string& content) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &wrote, nullptr);
    ::CloseHandle(file);
}

std::string ReadWide(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[256] = {};
    DWORD got = 0;
    ::ReadFile(file, buffer, sizeof(buffer), &got, nullptr);
    ::CloseHandle(file);
    return std::string(buffer, got);
}

// Every name in the folder, in UTF-16.
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CodePagePaths, APathThatIsNoTextOfTheCodePageReachesNoFile) {
    testsupport::TempDir dir;
    const std::wstring folder = Wide(dir.path());
    const std::wstring lookAlikes[] = {L"a\u30fbjpg", L"a\u30fb.jpg"};
    for (const std::wstring& name : lookAlikes)
        MakeWideFile(folder + L"\\" + name, "look-alike");
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\d\u30fb").c_str(), nullptr));
    const std::vector<std::wstring> before = Names(folder);
    ASSERT_EQ(before.size(), 3u);

    const std::string bad = dir / "a\x81.jpg";
    const std::string other = dir / "b.jpg";
    char start[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, start);
    const struct {
        const char* what;
        std::function<bool()> fails;
    } calls[] = {
        {"opened for reading",
         [&] {
             try {
                 CFile file(bad.c_str(), CFile::modeRead | CFile::typeBinary);
                 return false;
             } catch (CFileException* error) {
                 const bool invalid = error->m_lOsError == ERROR_INVALID_NAME;
                 error->Delete();
                 return invalid;
             }
         }},
        {"renamed",
         [&] {
             return sys::native::RenameNoReplace(bad.c_str(), other.c_str()) == ERROR_INVALID_NAME;
         }},
        {"renamed to",
         [&] {
             const std::string real = dir / "real.jpg";
             MakeWideFile(Wide(real), "real");
             const bool refused =
                 sys::native::RenameNoReplace(real.c_str(), bad.c_str()) == ERROR_INVALID_NAME;
             return refused && ReadWide(Wide(real)) == "real" && ::DeleteFileW(Wide(real).c_str());
         }},
        {"copied", [&] { return !sys::CopyFileA(bad.c_str(), other.c_str(), TRUE); }},
        {"copied to",
         [&] {
             const std::string real = dir / "real.jpg";
             MakeWideFile(Wide(real), "real");
             const bool refused = !sys::CopyFileA(real.c_str(), bad.c_str(), TRUE);
             return refused && ::DeleteFileW(Wide(real).c_str());
         }},
        {"taken for a file", [&] { return !sys::IsRegularFile(bad.c_str()); }},
        {"taken for a name that is there", [&] { return !sys::native::Exists(bad.c_str()); }},
        {"told by its identity",
         [&] {
             sys::FileIdentity identity;
             return sys::GetFileIdentity(bad.c_str(), identity) == ERROR_INVALID_NAME;
         }},
        {"entered as the current directory",
         [&] { return !sys::SetCurrentDirectoryA((dir / "d\x81").c_str()); }},
        {"made as a folder", [&] { return sys::_mkdir((dir / "e\x81").c_str()) == -1; }},
    };
    for (const auto& call : calls) {
        EXPECT_TRUE(call.fails()) << call.what;
        EXPECT_EQ(Names(folder), before) << call.what;
        for (const std::wstring& name : lookAlikes)
            EXPECT_EQ(ReadWide(folder + L"\\" + name), "look-alike") << call.what;
    }
    char now[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STREQ(now, start);
}

// A current directory whose name has no exact form in code page 932 is none the program can
// name: it reads as nothing, never as the folder of its look-alike (cafe beside café).
TEST(CodePagePaths, ACurrentDirectoryOutsideTheCodePageReadsAsNone) {
    testsupport::TempDir dir;
    const std::wstring folder = Wide(dir.path());
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\cafe").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\caf\u00e9").c_str(), nullptr));
    wchar_t start[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, start);
    ASSERT_TRUE(::SetCurrentDirectoryW((folder + L"\\caf\u00e9").c_str()));
    char buffer[MAX_PATH];
    std::memset(buffer, '#', sizeof(buffer));
    const uint32_t length = sys::GetCurrentDirectoryA(sizeof(buffer), buffer);
    ::SetCurrentDirectoryW(start);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer[0], '#') << "wrote " << std::string(buffer, 16);
}

TEST(CodePagePaths, AnErrorWithoutTextIsItsNumber) {
    EXPECT_EQ(std::string(sys::ErrorText(0x3FFFFF01).GetString()), "1073741569");
}

} // namespace
