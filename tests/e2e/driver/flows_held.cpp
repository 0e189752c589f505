// A file that another program holds when the run reaches it, as an antivirus scanner, the search
// indexer or a thumbnail maker holds new and changed files for a moment: held with share mode
// 0 for a moment it is renamed once let go, and held for long it stops the run at it, with the
// run's own message, after about a second of trying. The moments are read from the disk (the
// file before the held one has its new name: the run is at the held one), not guessed.
#include "files.h"
#include "harness.h"
#include "picker.h"

#include "failure_message.h"
#include "resource.h"

#include <string>

using testsupport::FailureMessage;

namespace {

const char* const kNames[] = {"a.jpg", "b.jpg", "c.jpg"};

// Three photos chosen through the picker, the header typed, and the last of them held by
// another program, shared with nobody: the handle, which the caller closes.
HANDLE ChooseThreeAndHoldTheLast(e2e::Session& session) {
    const std::string folder = session.Folder();
    for (const char* name : kNames)
        e2e::MakeFile(folder + "\\" + name, std::string("photo ") + name);
    session.Start();
    e2e::Choose(e2e::OpenPicker(session), "\"a.jpg\" \"b.jpg\" \"c.jpg\"");
    e2e::WaitForSelectedCount(session, "3");
    session.SetText(IDC_HEADER, "trip");
    HANDLE holder = CreateFileW(e2e::Wide(folder + "\\c.jpg").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    REQUIRE(holder != INVALID_HANDLE_VALUE, "c.jpg cannot be held, error " << GetLastError());
    return holder;
}

// Starts the run and returns once the file before the held one has its new name: from then on
// the run tries the held one. Looked at as often as the system lets this thread run.
ULONGLONG StartAndWaitForTheHeldOne(e2e::Session& session) {
    const std::string renamed = session.Folder() + "\\trip0001.jpg";
    session.PostClick(IDC_START_CHANGE);
    const ULONGLONG end = GetTickCount64() + e2e::kWaitMs;
    while (!e2e::Exists(renamed) && GetTickCount64() < end)
        Sleep(1);
    REQUIRE(e2e::Exists(renamed), "the run did not reach the held file");
    return GetTickCount64();
}

void ExpectContents(const e2e::Session& session, const e2e::Files& expected) {
    for (const auto& [name, content] : expected) {
        const std::string found = e2e::ReadWholeFile(session.Folder() + "\\" + name);
        EXPECT(found == content, name << " holds " << e2e::Quote(found));
    }
    EXPECT(e2e::FolderEntries(session.Folder()).size() == expected.size(),
           "the folder holds " << e2e::FolderEntries(session.Folder()).size() << " entries, not "
                               << expected.size());
}

} // namespace

E2E_FLOW(rename_waits_for_a_file_held_for_a_moment) {
    HANDLE holder = ChooseThreeAndHoldTheLast(session);
    StartAndWaitForTheHeldOne(session);
    // Held 300 ms more while the run tries it: it keeps its name all that time.
    Sleep(300);
    EXPECT(e2e::Exists(session.Folder() + "\\c.jpg"), "c.jpg was renamed while held");
    CloseHandle(holder);

    const bool done =
        e2e::WaitUntil([&] { return session.Text(IDC_RENAMED_COUNT) == "3"; }, e2e::kWaitMs);
    EXPECT(done, "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    HWND box = session.WaitForMessageBox(1000);
    EXPECT(box == nullptr, "a message: " << e2e::Quote(session.MessageBoxText(box)));
    ExpectContents(session, {{"trip0000.jpg", "photo a.jpg"},
                             {"trip0001.jpg", "photo b.jpg"},
                             {"trip0002.jpg", "photo c.jpg"}});

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}

E2E_FLOW(rename_stops_at_a_file_held_for_long) {
    constexpr ULONGLONG kHeldMs = 10000;
    HANDLE holder = ChooseThreeAndHoldTheLast(session);
    const ULONGLONG held = GetTickCount64();
    const ULONGLONG reached = StartAndWaitForTheHeldOne(session);
    // The run gives up while the file is still held, long before its holder lets go.
    const ULONGLONG now = GetTickCount64();
    HWND box = session.WaitForMessageBox(
        static_cast<DWORD>(held + kHeldMs > now ? held + kHeldMs - now : 0));
    const ULONGLONG stopped = GetTickCount64();
    const bool stillHeld = stopped < held + kHeldMs;
    if (stopped < held + kHeldMs)
        Sleep(static_cast<DWORD>(held + kHeldMs - stopped));
    CloseHandle(holder);
    REQUIRE(box != nullptr && stillHeld, "no message while c.jpg was held");
    EXPECT(session.MessageBoxText(box) == FailureMessage("trip0002.jpg"),
           "message " << e2e::Quote(session.MessageBoxText(box)));
    // Not at once: the held file was tried again for about a second (far less than that is
    // left even when this thread saw the run reach it late).
    EXPECT(stopped - reached >= 300,
           "stopped " << stopped - reached << " ms after it reached c.jpg");
    session.DismissMessageBox(box);
    const bool closed = e2e::WaitUntil([&] { return !IsWindow(box); }, e2e::kWaitMs);
    EXPECT(closed, "the message stays");
    EXPECT(session.Text(IDC_RENAMED_COUNT) == "2",
           "renamed count " << e2e::Quote(session.Text(IDC_RENAMED_COUNT)));
    EXPECT(session.ListCount(IDC_RENAMED_LIST) == 3,
           "result list " << session.ListCount(IDC_RENAMED_LIST));
    ExpectContents(session, {{"trip0000.jpg", "photo a.jpg"},
                             {"trip0001.jpg", "photo b.jpg"},
                             {"c.jpg", "photo c.jpg"}});

    session.Post(session.Dialog(), WM_CLOSE);
    DWORD status = 0;
    EXPECT(session.WaitForExit(e2e::kWaitMs, &status) && status == 0, "exit status " << status);
}
