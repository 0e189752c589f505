// What a whole "Start Change", and its undo, cost a user of the real program, next to the bare
// system calls they cannot avoid, measured in one Wine session.
#include "files.h"
#include "harness.h"
#include "outside.h"
#include "picker.h"

#include "resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Short, so that as many as can be of them, each quoted, fit the picker's name box.
std::string PickedName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "P%04d.jpg", i);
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

// A bare rename of one file: true when it was renamed.
using BareRename = bool (*)(const std::wstring& from, const std::wstring& to);

bool MoveByPath(const std::wstring& from, const std::wstring& to) {
    return MoveFileW(from.c_str(), to.c_str()) != FALSE;
}

// Open, GetFileInformationByHandle, SetFileInformationByHandle(FileRenameInfo) without
// replacing, close: a rename through one handle that reads the file's identity as the system
// offers it.
bool MoveThroughHandle(const std::wstring& from, const std::wstring& to) {
    HANDLE file =
        CreateFileW(from.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION identity{};
    bool renamed = GetFileInformationByHandle(file, &identity) != FALSE;
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
    renamed = renamed && SetFileInformationByHandle(file, FileRenameInfo, info,
                                                    static_cast<DWORD>(buffer.size())) != FALSE;
    CloseHandle(file);
    return renamed;
}

// The twin's files renamed as the run names them, or back as the undo does (last first), each
// by `rename`. Seconds, or a negative value when a rename failed.
double TimeBareLoop(const std::string& twin, int count, bool back, BareRename rename) {
    const std::wstring folder = e2e::Wide(twin) + L"\\";
    const double start = Now();
    for (int k = 0; k < count; ++k) {
        const int i = back ? count - 1 - k : k;
        const std::wstring picked = folder + e2e::Wide(PickedName(i));
        const std::wstring renamed = folder + e2e::Wide(NewName(i));
        if (!(back ? rename(renamed, picked) : rename(picked, renamed)))
            return -1;
    }
    return Now() - start;
}

// Start Change, timed from the click to the handler's end: sent, so that the answer comes once
// the handler has returned.
double TimeRun(e2e::Session& session, int count, DWORD waitMs) {
    const double clicked = Now();
    DWORD_PTR ignored = 0;
    const bool answered = SendMessageTimeoutW(session.Item(IDC_START_CHANGE), BM_CLICK, 0, 0,
                                              SMTO_NORMAL, waitMs, &ignored) != 0;
    const double run = Now() - clicked;
    REQUIRE(answered, "Start Change did not return");
    REQUIRE(session.Text(IDC_RENAMED_COUNT) == std::to_string(count),
            "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    return run;
}

// The undo, timed from the end of its question, answered Yes, to the handler's end: the command
// is sent (so that the answer comes once the handler has returned), and the question answered
// from another thread.
double TimeUndo(e2e::Session& session, const std::string& folder, int count, DWORD waitMs) {
    double answered = 0;
    std::thread answer([&] {
        HWND question = session.WaitForMessageBox(e2e::kWaitMs);
        if (question == nullptr)
            return;
        // The undo goes on once the box is gone: Wine takes its time to end a box clicked
        // from outside, which is no part of the undo.
        PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
        while (IsWindow(question))
            Sleep(1);
        answered = Now();
    });
    DWORD_PTR ignored = 0;
    const bool returned = SendMessageTimeoutW(session.Dialog(), WM_SYSCOMMAND, IDM_UNDO, 0,
                                              SMTO_NORMAL, waitMs, &ignored) != 0;
    const double end = Now();
    answer.join();
    REQUIRE(returned && answered > 0, "the undo did not return, or asked nothing");
    REQUIRE(session.ListCount(IDC_RENAMED_LIST) == 0,
            "result list " << session.ListCount(IDC_RENAMED_LIST) << " after the undo");
    REQUIRE(e2e::Exists(folder + "\\" + PickedName(count - 1)), "the undo did not finish");
    return end - answered;
}

struct Series {
    const char* what;
    std::vector<double> seconds;
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    std::string Line() const {
        char line[160];
        std::snprintf(line, sizeof(line), "%-34s min %.3f s, median %.3f s, max %.3f s", what,
                      *std::min_element(seconds.begin(), seconds.end()), Median(),
                      *std::max_element(seconds.begin(), seconds.end()));
        return line;
    }
};

} // namespace

// A measurement, not a ctest test: N files picked once through the real picker, then R rounds
// of Start Change and its undo, timed as above, alternating with bare loops over a twin folder
// of N files with the same names: MoveFileW over each file, and open, identity, rename through
// the handle, close; forward as the run renames, back (last first) as the undo does. The
// order of the program and the bare loops alternates from round to round. Run it by hand, in
// one line, on cores that nothing else uses:
//   ORVANE_E2E_FILES=1000 ORVANE_E2E_ROUNDS=5 taskset -c 10-13 tests/e2e/run_e2e.sh
//       BUILD/wineprefix BUILD/tests/e2e/driver.exe measure_start_change BUILD/orvane.exe
//       /tmp/orvane-speed
// N is at most 9,999, the most numbered names of four digits. Up to 2,499 are chosen in the
// picker, whose name box (Wine 8: 30,000 characters) holds that many quoted; more are dropped
// on the selection list from outside, as a file manager drops them.
E2E_TOOL(measure_start_change) {
    const char* countText = std::getenv("ORVANE_E2E_FILES");
    const int count = countText != nullptr ? std::atoi(countText) : 1000;
    REQUIRE(count > 0 && count <= 9999, "ORVANE_E2E_FILES " << count);
    const char* roundsText = std::getenv("ORVANE_E2E_ROUNDS");
    const int rounds = roundsText != nullptr ? std::atoi(roundsText) : 5;
    REQUIRE(rounds > 0, "ORVANE_E2E_ROUNDS " << rounds);
    // The run's folder and its twin sit side by side, each holding N files and nothing else.
    const std::string folder = session.Folder() + "\\run";
    const std::string twin = session.Folder() + "\\twin";
    e2e::MakeFolder(folder);
    MakeFiles(folder, count);
    e2e::MakeFolder(twin);
    MakeFiles(twin, count);

    constexpr DWORD kLongWaitMs = 3600000;
    session.Start();
    session.SetText(IDC_DIRECTORY, folder);
    constexpr int kMostTyped = 2499;
    if (count <= kMostTyped) {
        std::string typed;
        for (int i = 0; i < count; ++i)
            typed += std::string(typed.empty() ? "" : " ") + "\"" + PickedName(i) + "\"";
        e2e::Choose(e2e::OpenPicker(session, kLongWaitMs), typed, kLongWaitMs);
    } else {
        std::vector<std::string> dropped;
        for (int i = 0; i < count; ++i)
            dropped.push_back("run\\" + PickedName(i));
        REQUIRE(e2e::Drop(session, dropped, IDC_SELECTED_LIST) == "accepted",
                "the drop of " << count << " files was refused");
    }
    e2e::WaitForSelectedCount(session, std::to_string(count), kLongWaitMs);
    session.SetText(IDC_HEADER, "trip");

    Series run{"Start Change", {}};
    Series undo{"its undo", {}};
    Series moved{"bare MoveFileW", {}};
    Series movedBack{"bare MoveFileW back", {}};
    Series handled{"bare open, identity, rename, close", {}};
    Series handledBack{"the same back", {}};
    for (int round = 0; round < rounds; ++round) {
        auto program = [&] {
            run.seconds.push_back(TimeRun(session, count, kLongWaitMs));
            undo.seconds.push_back(TimeUndo(session, folder, count, kLongWaitMs));
        };
        auto bare = [&] {
            for (auto [series, back, rename] :
                 {std::make_tuple(&moved, false, &MoveByPath),
                  std::make_tuple(&movedBack, true, &MoveByPath),
                  std::make_tuple(&handled, false, &MoveThroughHandle),
                  std::make_tuple(&handledBack, true, &MoveThroughHandle)}) {
                const double seconds = TimeBareLoop(twin, count, back, rename);
                REQUIRE(seconds > 0, series->what << " failed, error " << GetLastError());
                series->seconds.push_back(seconds);
            }
        };
        if (round % 2 == 0) {
            program();
            bare();
        } else {
            bare();
            program();
        }
    }

    e2e::Note(std::to_string(count) + " files, " + std::to_string(rounds) + " rounds:");
    for (const Series* series : {&run, &undo, &moved, &movedBack, &handled, &handledBack})
        e2e::Note("  " + series->Line());
    char line[200];
    std::snprintf(line, sizeof(line),
                  "  medians: Start Change %.2f times bare MoveFileW, %.2f times the handle loop; "
                  "its undo %.2f and %.2f times the same back",
                  run.Median() / moved.Median(), run.Median() / handled.Median(),
                  undo.Median() / movedBack.Median(), undo.Median() / handledBack.Median());
    e2e::Note(line);
    session.Post(session.Dialog(), WM_CLOSE);
}
