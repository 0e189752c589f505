// A copy run cut short from outside: the program is ended (TerminateProcess, as a crash, a
// kill or a logout ends it) while it copies a large file. The moment is chosen by what the
// destination shows, not by a clock: the second file's copy is half-way once an entry there is
// larger than the first file and smaller than the second. The copies go in batches (their
// spares written first, then flushed and named together), so the first copy may or may not
// have its name by then; either way no name holds part of a file, and no more spares are left
// than the two files of one batch.
#include "files.h"
#include "harness.h"
#include "outside.h"
#include "picker.h"

#include "resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kCopyTimeoutMs = 120000;

// True when both files can be read and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    HANDLE first = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    HANDLE second = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    bool same = first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE;
    std::vector<char> x(1 << 20);
    std::vector<char> y(1 << 20);
    while (same) {
        DWORD gotX = 0;
        DWORD gotY = 0;
        same = ReadFile(first, x.data(), static_cast<DWORD>(x.size()), &gotX, nullptr) &&
               ReadFile(second, y.data(), static_cast<DWORD>(y.size()), &gotY, nullptr) &&
               gotX == gotY && std::equal(x.begin(), x.begin() + gotX, y.begin());
        if (gotX == 0)
            break;
    }
    if (first != INVALID_HANDLE_VALUE)
        CloseHandle(first);
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);
    return same;
}

long long SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

} // namespace

// The sources are made by setup/copy_killed_mid_file.sh: a.mov (1 MB) and b.mov (384 MB).
E2E_FLOW(copy_killed_mid_file) {
    const std::string folder = session.Folder();
    const std::string destination = folder + "\\new";
    REQUIRE(SizeOf(folder + "\\b.mov") > (256LL << 20), "the setup made no large b.mov");
    session.Start();

    HWND picker = e2e::OpenPicker(session);
    e2e::Choose(picker, "\"a.mov\" \"b.mov\"");
    e2e::WaitForSelectedCount(session, "2");
    session.Click(IDC_COPY_RENAME);
    REQUIRE(session.Check(IDC_COPY_RENAME) == BST_CHECKED, "copy mode is not on");
    session.SetText(IDC_HEADER, "t");
    REQUIRE(session.Text(IDC_EXT_NAME) == "*.mov",
            "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));

    session.PostClick(IDC_START_CHANGE);
    // Looked at as often as the system lets this thread run: the program is ended as soon as
    // the second file's copy shows half-way.
    std::string caught;
    const long long firstSize = (1 << 20) + 11;
    const long long secondSize = (384LL << 20) + 333;
    const ULONGLONG end = GetTickCount64() + kCopyTimeoutMs;
    while (caught.empty() && GetTickCount64() < end && session.Running()) {
        for (const std::string& name : e2e::FolderEntries(destination)) {
            const long long size = SizeOf(destination + "\\" + name);
            if (size > firstSize && size < secondSize)
                caught = name;
        }
        if (caught.empty())
            Sleep(1);
    }
    const long long caughtSize = caught.empty() ? -1 : SizeOf(destination + "\\" + caught);
    session.Terminate();
    REQUIRE(!caught.empty(),
            "the second file's copy never showed half-way in " << e2e::Quote(destination));
    std::printf("ended the program when %s held %lld bytes\n", caught.c_str(), caughtSize);

    // Every name the run gives holds a whole copy of its source, or is not there at all.
    const struct {
        const char* copy;
        const char* source;
    } copies[] = {{"t0000.mov", "a.mov"}, {"t0001.mov", "b.mov"}};
    for (const auto& c : copies) {
        const std::string path = destination + "\\" + c.copy;
        if (!e2e::Exists(path))
            continue;
        EXPECT(SameBytes(path, folder + "\\" + c.source),
               c.copy << " holds " << SizeOf(path) << " bytes that are not " << c.source << "'s "
                      << SizeOf(folder + "\\" + c.source));
    }
    // Anything else left is a hidden spare, which no one takes for a photo: at most one
    // batch of them, the two files'. Hidden by its own attribute, as Windows shows it, not
    // only by the dot that Wine takes for hidden.
    std::vector<std::string> spares;
    for (const std::string& name : e2e::FolderEntries(destination)) {
        if (name == "t0000.mov" || name == "t0001.mov")
            continue;
        spares.push_back("new\\" + name);
        const DWORD attributes = GetFileAttributesA((destination + "\\" + name).c_str());
        EXPECT(name.rfind(".orvane-copy-", 0) == 0 && attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_HIDDEN) != 0,
               "left in the destination: " << e2e::Quote(name) << ", attributes " << attributes);
    }
    EXPECT(spares.size() <= 2, spares.size() << " spares left, more than one batch of two files");
    if (!spares.empty()) {
        const std::vector<long> kept = e2e::KeptAttributes(session, spares);
        for (size_t i = 0; i < spares.size(); ++i)
            EXPECT(kept[i] != -1 && (kept[i] & FILE_ATTRIBUTE_HIDDEN) != 0,
                   e2e::Quote(spares[i]) << " is not hidden by its own attributes: " << kept[i]);
    }
    // The sources are untouched.
    EXPECT(SizeOf(folder + "\\a.mov") == (1 << 20) + 11, "a.mov changed");
    EXPECT(SizeOf(folder + "\\b.mov") == (384LL << 20) + 333, "b.mov changed");
}
