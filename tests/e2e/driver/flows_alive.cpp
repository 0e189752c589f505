// A run of minutes, as the copy of a camera card is: the window stays alive for the system
// throughout, and what other programs send it meanwhile changes nothing of the run.
//
// Windows (and Wine's IsHungAppWindow) take a window for hung when a message sent to it with
// SendMessageTimeout(SMTO_ABORTIFHUNG) gets no answer within five seconds: a thread of the
// driver sends WM_NULL once a second all through the run, and every probe must be answered in
// time. During the same run the driver sends what a screen reader or another program could: a
// click on Start Change and WM_CLOSE (both answered at once and kept for after the run), and an
// entry slipped into the selection list (refused: the run reads that list as it goes, and the
// twin would be copied in place of a chosen file).
//
// After the run, as the program promises: the kept click starts a second run, which finds the
// first one's copies under its names and stops with the failure message; once that is
// dismissed, the kept close ends the program with status 0. The copies are whole and there is
// no other.
#include "files.h"
#include "harness.h"
#include "outside.h"
#include "picker.h"

#include "resource.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sparse sources, so that making them costs nothing; copying them writes every byte, and the
// run's batches wait for each one to be on the disk. The run must last well past the five
// seconds the system waits: 12 GB take 15 to 30 s here.
constexpr long long kFileBytes = 256LL << 20;
constexpr int kLongRunFiles = 48;
// The drop during a run needs only a run that outlasts the drop's few exchanges (half a second).
constexpr int kDropRunFiles = 16;
// A run shorter than this cannot show that the window stays alive past the system's limit.
constexpr ULONGLONG kShortestRunMs = 10000;
constexpr DWORD kProbeLimitMs = 5000;
constexpr DWORD kRunTimeoutMs = 480000;

std::string SourceName(int i) {
    char name[16];
    std::snprintf(name, sizeof(name), "f%02d.bin", i);
    return name;
}

std::string CopyName(int i) {
    char name[16];
    std::snprintf(name, sizeof(name), "c%04d.bin", i);
    return name;
}

// What marks the file as its own: its first and last bytes.
std::string Mark(const std::string& name) { return "<" + name + ">"; }

// A sparse file of kFileBytes bytes with its mark at its start and at its end.
void MakeSparse(const std::string& path, const std::string& name) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE, "cannot make " << path << ": " << GetLastError());
    const std::string mark = Mark(name);
    DWORD wrote = 0;
    LARGE_INTEGER end;
    end.QuadPart = kFileBytes - static_cast<long long>(mark.size());
    const bool made =
        WriteFile(file, mark.data(), static_cast<DWORD>(mark.size()), &wrote, nullptr) &&
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
        WriteFile(file, mark.data(), static_cast<DWORD>(mark.size()), &wrote, nullptr);
    CloseHandle(file);
    REQUIRE(made, "cannot write " << path);
}

// Ends the flow unless the disk holds the copies of `files` files twice over.
void RequireRoom(const std::string& folder, int files) {
    ULARGE_INTEGER free{};
    GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr);
    const unsigned long long needed = 2ULL * static_cast<unsigned long long>(files) * kFileBytes;
    REQUIRE(free.QuadPart >= needed, "the disk has " << (free.QuadPart >> 20) << " MB free; the "
                                                     << "copies need " << (needed >> 20) << " MB");
}

// The file's size, and whether its first and last bytes are the mark.
bool HoldsCopyOf(const std::string& path, const std::string& name, std::string* why) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = "missing";
        return false;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    const std::string mark = Mark(name);
    std::string head(mark.size(), '\0');
    std::string tail(mark.size(), '\0');
    DWORD got = 0;
    LARGE_INTEGER end;
    end.QuadPart = kFileBytes - static_cast<long long>(mark.size());
    ReadFile(file, &head[0], static_cast<DWORD>(head.size()), &got, nullptr);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ReadFile(file, &tail[0], static_cast<DWORD>(tail.size()), &got, nullptr);
    CloseHandle(file);
    if (size.QuadPart != kFileBytes || head != mark || tail != mark) {
        *why = std::to_string(size.QuadPart) + " bytes, starting " + e2e::Quote(head) +
               ", ending " + e2e::Quote(tail);
        return false;
    }
    return true;
}

// Sends WM_NULL to the window once a second, as the system does to tell whether it hangs, until
// told to stop: how many probes went, how many had no answer in time, and the longest wait.
struct Prober {
    HWND window = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::atomic<int> unanswered{0};
    std::atomic<DWORD> longestMs{0};
    HANDLE thread = nullptr;

    static DWORD WINAPI Run(void* self) {
        Prober& p = *static_cast<Prober*>(self);
        while (!p.stop) {
            const ULONGLONG before = GetTickCount64();
            DWORD_PTR result = 0;
            const LRESULT answered = SendMessageTimeoutW(
                p.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kProbeLimitMs, &result);
            const DWORD took = static_cast<DWORD>(GetTickCount64() - before);
            ++p.sent;
            if (answered == 0)
                ++p.unanswered;
            if (took > p.longestMs)
                p.longestMs = took;
            if (took < 1000)
                Sleep(1000 - took);
        }
        return 0;
    }
    void Begin(HWND dialog) {
        window = dialog;
        thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr);
    }
    void End() {
        stop = true;
        if (thread != nullptr) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
            thread = nullptr;
        }
    }
    ~Prober() { End(); }
};

// Sends the message as another program does and tells whether it was answered within the
// system's limit.
bool SentAndAnswered(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    DWORD_PTR answer = 0;
    const LRESULT done =
        SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kProbeLimitMs, &answer);
    *result = static_cast<LRESULT>(answer);
    return done != 0;
}

// Removes what the flow made, so that the build's folder does not keep gigabytes.
void RemoveFiles(const std::string& folder) {
    for (const std::string& name : e2e::FolderEntries(folder)) {
        const std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
}

// The copy run both flows watch: the sources made in the working folder, a twin among them
// that is never chosen, the files chosen through the picker and copy mode on, with the header
// "c"; the flow then presses Start Change. What it made goes when the flow ends.
class LongCopy {
public:
    static constexpr char kTwin[] = "f05a.bin";

    LongCopy(e2e::Session& session, int count)
        : m_session(session), folder(session.Folder()), destination(folder + "\\new"),
          files(count) {
        RequireRoom(folder, files);
        std::string typed;
        for (int i = 0; i < files; ++i) {
            MakeSparse(folder + "\\" + SourceName(i), SourceName(i));
            typed += "\"" + SourceName(i) + "\" ";
        }
        // It sorts among the chosen files.
        MakeSparse(folder + "\\" + kTwin, kTwin);

        session.Start();
        HWND picker = e2e::OpenPicker(session);
        e2e::Choose(picker, typed);
        e2e::WaitForSelectedCount(session, std::to_string(files));
        session.Click(IDC_COPY_RENAME);
        REQUIRE(session.Check(IDC_COPY_RENAME) == BST_CHECKED, "copy mode is not on");
        session.SetText(IDC_HEADER, "c");
        REQUIRE(session.Text(IDC_EXT_NAME) == "*.bin",
                "extension name " << e2e::Quote(session.Text(IDC_EXT_NAME)));
    }
    ~LongCopy() {
        // The program may still hold a spare open when a flow failed.
        if (m_session.Running())
            m_session.Terminate();
        RemoveFiles(destination);
        RemoveFiles(folder);
    }
    LongCopy(const LongCopy&) = delete;
    LongCopy& operator=(const LongCopy&) = delete;

    // Waits until the run has named its first copy: it is under way.
    void WaitUntilUnderWay() const {
        REQUIRE(e2e::WaitUntil([&] { return e2e::Exists(destination + "\\" + CopyName(0)); },
                               kRunTimeoutMs),
                "the run never named its first copy");
    }
    // Whether the run has not named its last copy yet.
    bool StillCopying() const { return !e2e::Exists(destination + "\\" + CopyName(files - 1)); }
    // Every copy whole under its name, and nothing else in the destination.
    void ExpectCopiesWhole() const {
        std::string why;
        for (int i = 0; i < files; ++i) {
            EXPECT(HoldsCopyOf(destination + "\\" + CopyName(i), SourceName(i), &why),
                   CopyName(i) << " is no copy of " << SourceName(i) << ": " << why);
        }
        const std::vector<std::string> made = e2e::FolderEntries(destination);
        EXPECT(static_cast<int>(made.size()) == files,
               "the destination holds " << e2e::Join(made) << ", not the " << files << " copies");
    }
    // The chosen names, as the selection list shows them.
    std::vector<std::string> Chosen() const {
        std::vector<std::string> names;
        for (int i = 0; i < files; ++i)
            names.push_back(SourceName(i));
        return names;
    }

private:
    e2e::Session& m_session;

public:
    const std::string folder;
    const std::string destination;
    const int files;
};

} // namespace

E2E_FLOW(a_long_copy_stays_alive_and_keeps_what_comes_for_after) {
    LongCopy copy(session, kLongRunFiles);
    const std::string twin = LongCopy::kTwin;

    Prober prober;
    prober.Begin(session.Dialog());
    const ULONGLONG started = GetTickCount64();
    session.PostClick(IDC_START_CHANGE);

    copy.WaitUntilUnderWay();
    LRESULT answer = 0;
    EXPECT(SentAndAnswered(session.Item(IDC_START_CHANGE), BM_CLICK, 0, 0, &answer),
           "a click on Start Change sent during the run had no answer in 5 s");
    EXPECT(SentAndAnswered(session.Dialog(), WM_CLOSE, 0, 0, &answer),
           "WM_CLOSE sent during the run had no answer in 5 s");
    const std::wstring wideTwin = e2e::Wide(twin);
    EXPECT(SentAndAnswered(session.Item(IDC_SELECTED_LIST), LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(wideTwin.c_str()), &answer),
           "LB_ADDSTRING sent during the run had no answer in 5 s");
    EXPECT(answer == LB_ERR, "an entry slipped into the selection list during the run: " << answer);
    EXPECT(copy.StillCopying(),
           "the run was done before the driver had sent its messages: it ran for "
               << (GetTickCount64() - started) << " ms");

    // The kept click: a second run, after the first, stopped at the first name it finds taken.
    HWND box = nullptr;
    e2e::WaitUntil(
        [&] {
            box = session.WaitForMessageBox(0);
            return box != nullptr || !session.Running();
        },
        kRunTimeoutMs);
    const ULONGLONG ran = GetTickCount64() - started;
    prober.End();
    DWORD ended = 0;
    REQUIRE(box != nullptr, "no message box after the run; "
                                << (session.Running() ? "the program runs"
                                                      : (session.WaitForExit(0, &ended),
                                                         "the program ended with status " +
                                                             std::to_string(ended))));
    copy.ExpectCopiesWhole();
    const std::string text = session.MessageBoxText(box);
    EXPECT(text.rfind(CopyName(0) + " と同じ名前のファイルが存在するか、", 0) == 0,
           "the box after the run says " << e2e::Quote(text));
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == copy.Chosen(),
           "the selection list holds " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    std::printf("the run took %llu ms; %d probes, %d unanswered, the longest %lu ms\n", ran,
                prober.sent.load(), prober.unanswered.load(),
                static_cast<unsigned long>(prober.longestMs.load()));
    REQUIRE(ran >= kShortestRunMs, "the run lasted only "
                                       << ran << " ms on this machine: too short to show that "
                                       << "the window stays alive past the system's 5 s");
    EXPECT(prober.unanswered == 0,
           prober.unanswered << " of " << prober.sent << " probes had no answer in 5 s");
    EXPECT(prober.sent >= static_cast<int>(ran / 1000) - 5,
           "only " << prober.sent << " probes went in " << ran << " ms");

    // The kept close, once the second run is done.
    session.DismissMessageBox(box);
    DWORD status = 1;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status), "the program did not end after the run");
    EXPECT(status == 0, "exit status " << status);
}

// Files dropped on the window while a run works reach no handler: taken up after the run, the
// drop would replace the choice the user watched the run work through. The drop is made from
// the Linux side (outside/x11_requests.sh) while the copy runs; once the run is done and the
// queue behind the drop has been handled (a click on the three-digit box, posted after it,
// has flipped its mark), the dialog still shows the run's choice and its results.
E2E_FLOW(a_drop_during_a_run_is_refused) {
    LongCopy copy(session, kDropRunFiles);
    session.PostClick(IDC_START_CHANGE);
    copy.WaitUntilUnderWay();
    const ULONGLONG dropped = GetTickCount64();
    const std::string seen = e2e::Drop(session, {LongCopy::kTwin}, IDC_SELECTED_LIST);
    std::printf("the drag source saw the drop %s in %llu ms\n", seen.c_str(),
                GetTickCount64() - dropped);
    REQUIRE(copy.StillCopying(), "the run was done before the drop: it was too short to show it");
    REQUIRE(e2e::WaitUntil(
                [&] { return session.Text(IDC_RENAMED_COUNT) == std::to_string(copy.files); },
                kRunTimeoutMs),
            "the run did not end: the count shows " << session.Text(IDC_RENAMED_COUNT));
    session.PostClick(IDC_THREE_DIGITS);
    REQUIRE(e2e::WaitUntil([&] { return session.Check(IDC_THREE_DIGITS) == BST_CHECKED; },
                           e2e::kWaitMs),
            "the click posted after the run was not handled");

    EXPECT(session.WaitForMessageBox(0) == nullptr, "a box stands after the run");
    EXPECT(session.ListEntries(IDC_SELECTED_LIST) == copy.Chosen(),
           "the selection list holds " << e2e::Join(session.ListEntries(IDC_SELECTED_LIST)));
    EXPECT(session.Text(IDC_SELECTED_COUNT) == std::to_string(copy.files),
           "the selected count is " << e2e::Quote(session.Text(IDC_SELECTED_COUNT)));
    EXPECT(session.Text(IDC_DIRECTORY) == copy.folder,
           "the working folder is " << e2e::Quote(session.Text(IDC_DIRECTORY)));
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == copy.files,
           "the result list holds " << session.ListCount(IDC_RENAMED_LIST) << " entries");
    copy.ExpectCopiesWhole();
    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 1;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status), "the program did not end");
    EXPECT(status == 0, "exit status " << status);
}
