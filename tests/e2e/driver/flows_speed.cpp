// What a whole "Start Change" costs a user of the real program, next to the bare system calls
// it cannot avoid, measured in one Wine session.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "resource.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string PickedName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "P%07d.jpg", i);
    return name;
}

std::string NewName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "trip%04d.jpg", i);
    return name;
}

// Every file has content of its own, of the same size in the run's folder and in its twin.
void MakeFiles(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        char content[64];
        std::snprintf(content, sizeof(content), "photo %07d of a batch", i);
        e2e::MakeFile(folder + "\\" + PickedName(i), content);
    }
}

// A twin of the run's folder, as large, with the same names: the bare MoveFileW loop over it
// does the run's renames and nothing else. Seconds, or a negative value when a rename failed.
double TimeBareMoveLoop(const std::string& twin, int count) {
    e2e::MakeFolder(twin);
    MakeFiles(twin, count);
    const std::wstring folder = e2e::Wide(twin) + L"\\";
    const double start = Now();
    for (int i = 0; i < count; ++i) {
        const std::wstring from = folder + e2e::Wide(PickedName(i));
        const std::wstring to = folder + e2e::Wide(NewName(i));
        if (!MoveFileW(from.c_str(), to.c_str()))
            return -1;
    }
    return Now() - start;
}

} // namespace

// A measurement, not a ctest test: N files picked through the real picker, then Start Change
// timed from the click to its end; a bare MoveFileW loop over a twin folder of N files is
// timed in the same session before and after. Run it by hand, in one line:
//   ORVANE_E2E_FILES=1000 tests/e2e/run_e2e.sh BUILD/wineprefix BUILD/tests/e2e/driver.exe
//       measure_start_change BUILD/orvane.exe /tmp/orvane-speed
// N is at most 10,000: the numbered names of four digits repeat past it.
E2E_TOOL(measure_start_change) {
    const char* countText = std::getenv("ORVANE_E2E_FILES");
    const int count = countText != nullptr ? std::atoi(countText) : 1000;
    REQUIRE(count > 0 && count <= 10000, "ORVANE_E2E_FILES " << count);
    // The run's folder and its twins sit side by side, each holding N files and nothing else.
    const std::string folder = session.Folder() + "\\run";
    e2e::MakeFolder(folder);
    MakeFiles(folder, count);

    const double before = TimeBareMoveLoop(session.Folder() + "\\twin-before", count);
    REQUIRE(before > 0, "the bare loop before the run failed, error " << GetLastError());

    constexpr DWORD kLongWaitMs = 3600000;
    session.Start();
    session.SetText(IDC_DIRECTORY, folder);
    std::string typed;
    for (int i = 0; i < count; ++i)
        typed += std::string(typed.empty() ? "" : " ") + "\"" + PickedName(i) + "\"";
    e2e::Choose(e2e::OpenPicker(session, kLongWaitMs), typed, kLongWaitMs);
    e2e::WaitForSelectedCount(session, std::to_string(count), kLongWaitMs);
    session.SetText(IDC_HEADER, "trip");

    // Sent, so that the answer comes once the handler has returned: the run's end.
    const double clicked = Now();
    DWORD_PTR ignored = 0;
    const bool answered = SendMessageTimeoutW(session.Item(IDC_START_CHANGE), BM_CLICK, 0, 0,
                                              SMTO_NORMAL, kLongWaitMs, &ignored) != 0;
    const double run = Now() - clicked;
    REQUIRE(answered, "Start Change did not return");
    EXPECT(session.Text(IDC_RENAMED_COUNT) == std::to_string(count),
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    EXPECT(e2e::ReadWholeFile(folder + "\\" + NewName(count - 1)).find("photo") == 0,
           "the last file was not renamed");

    const double after = TimeBareMoveLoop(session.Folder() + "\\twin-after", count);
    REQUIRE(after > 0, "the bare loop after the run failed, error " << GetLastError());

    char line[256];
    std::snprintf(line, sizeof(line),
                  "%d files: Start Change %.3f s; bare MoveFileW loop %.3f s before, %.3f s "
                  "after; ratio %.2f (to the mean of the two loops)",
                  count, run, before, after, run / ((before + after) / 2));
    e2e::Note(line);
    session.Post(session.Dialog(), WM_CLOSE);
}
