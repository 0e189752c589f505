// The end-to-end harness: drives the real orvane.exe from outside, as a user would, through
// window messages and keyboard input. One Session starts one process in a working folder and
// finds its dialog; the flows (flows_*.cpp) click, type and read through it.
//
// Texts are exchanged in code page 932 bytes, the ANSI code page the program runs in: the
// driver reads every window text as UTF-16 (Wine hands texts across processes that way) and
// converts it, so a flow compares exactly the bytes the program holds.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

// How long a flow waits for what the program does in answer to it (a window shown, a focus, a
// text, an answer to a message, its end) before calling it a failure: what a machine with
// every core busy needs, far under the flow's own time limit. Waiting ends as soon as the
// answer is there, so a longer wait costs nothing when all is well.
constexpr DWORD kWaitMs = 60000;

// Raised by Require: the flow cannot go on.
struct FlowAborted {
    std::string what;
};

class Session {
public:
    // orvane is the program, folder the working folder it is started in (Windows or Unix
    // form: a Unix path is mapped to its Wine drive).
    Session(std::string orvane, std::string folder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program in the folder and waits for its dialog to be shown; then requires the
    // code pages the test asked for: the system's, the driver's (932) and the program's
    // (ORVANE_E2E_CODE_PAGE, else the system's).
    void Start();

    // The program Start runs. A flow that needs a file beside the program (the preset) runs
    // a copy of its own, so that it leaves the shared one alone: set before Start.
    const std::string& Program() const { return m_orvane; }
    void SetProgram(const std::string& orvane);

    // The folder as the system spells it once it is the current directory.
    const std::string& Folder() const { return m_folder; }
    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const;

    // Window and control texts.
    std::string Text(HWND window) const;
    std::string Text(int id) const { return Text(Item(id)); }
    void SetText(int id, const std::string& text);

    // Buttons: Click waits until the program has handled the click; PostClick returns at
    // once, for a click whose handler opens a nested loop (a message box, the file picker)
    // or ends the program.
    void Click(int id);
    void PostClick(int id);
    int Check(int id) const;

    // List boxes.
    int ListCount(int id) const;
    std::vector<std::string> ListEntries(int id) const;

    // A message box of the program (a #32770 window other than the main dialog), or null
    // when none is shown within the time.
    HWND WaitForMessageBox(DWORD timeoutMs) const;
    // The program's message box (or the picker) once the program has handled every message
    // posted to it before the call, or null when there is none then: a box that any of them
    // opens stands by then, since a marker posted after them is handled in the box's own
    // loop, if not after the handler. Input sent through the system is handled after the
    // posted messages, so wait first for what it does. This is how a flow sees that a box did
    // not come, on a machine of any speed.
    HWND MessageBoxAfterPostedMessages();
    // The message text of a box (its static 0xFFFF) and the button that dismisses it.
    std::string MessageBoxText(HWND box) const;
    // Presses the box's OK and waits until the box has gone.
    void DismissMessageBox(HWND box);

    // Keyboard input through the system's input queue, as typed; BringToForeground first
    // waits until the dialog is enabled, is the foreground window and is its thread's active
    // window with a focus, which is where typed keys go. The focus is the program's, read from
    // its thread.
    void BringToForeground();
    // Gives the foreground to the desktop and waits until the program's thread has let its
    // dialog go, so that bringing it back activates it anew.
    void LeaveForeground();
    void PressKey(WORD key);
    void PressKeyWithAlt(WORD key);
    HWND Focus() const;
    // Clicks the control with the mouse messages it would get from a real click, which
    // gives it the focus.
    void MouseClick(int id);

    void Post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    bool Running() const;
    // Ends the program at once, as a crash or a kill does: no handler or cleanup of its own
    // runs. Returns once it has ended.
    void Terminate();
    // Waits for the process to end and gives its exit status; false when it is still running
    // after the time.
    bool WaitForExit(DWORD timeoutMs, DWORD* status);

private:
    void Send(const INPUT* inputs, UINT count);

    std::string m_orvane;
    std::string m_folder;
    PROCESS_INFORMATION m_process = {};
    HWND m_dialog = nullptr;
};

// Polls the condition until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// Converts between code page 932 and UTF-16; Utf8 turns code page 932 bytes into UTF-8 for
// the log.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Utf8(const std::string& text);
// The text quoted for a failure message, readable in the log.
std::string Quote(const std::string& text);
// The entries quoted and joined with ", ", for a failure message about a list.
std::string Join(const std::vector<std::string>& entries);
// A folder's files, name to content.
using Files = std::map<std::string, std::string>;
// Each file as "name = content", quoted and joined, for a failure message about a folder.
std::string Show(const Files& files);

// The outcome of the running flow: a failed Expect marks it failed and the flow goes on; a
// failed Require marks it failed and ends it.
void Fail(const char* file, int line, const std::string& what);
bool Failed();
void Note(const std::string& what);

using FlowFunction = void (*)(Session&);
struct Flow {
    const char* name;
    FlowFunction run;
    bool test; // false for helpers run by hand or by scripts, which are no ctest test
};
std::vector<Flow>& Flows();
struct FlowRegistrar {
    FlowRegistrar(const char* name, FlowFunction run, bool test) {
        Flows().push_back({name, run, test});
    }
};

} // namespace e2e

// Declares a flow. The name is also the ctest test's (e2e.NAME): CMake reads the names
// from the lines that start with E2E_FLOW(, E2E_FLOW_EVERY_LOCALE( or E2E_FLOW_HIGH_DPI( in
// driver/*.cpp.
#define E2E_FLOW_(name, test)                                                                      \
    static void e2e_flow_##name(e2e::Session& session);                                            \
    static const e2e::FlowRegistrar e2e_registrar_##name(#name, &e2e_flow_##name, test);           \
    static void e2e_flow_##name(e2e::Session& session)
#define E2E_FLOW(name) E2E_FLOW_(name, true)
// A flow that also runs on English and German systems and under every process code page of the
// program (932, 1252, 65001): ctest's e2e.en_US.NAME, e2e.de_DE.NAME (the product: 1252),
// e2e.ja_JP.utf8.NAME, e2e.en_US.utf8.NAME (a manifest asking for UTF-8) and
// e2e.de_DE.cp932.NAME (one asking for ja-JP) besides e2e.NAME (tests/e2e/README.md).
#define E2E_FLOW_EVERY_LOCALE(name) E2E_FLOW_(name, true)
// A flow that runs at 150 % and 200 %, on a Japanese system whose screen has 144 and 192 pixels
// an inch: ctest's e2e.dpi144.NAME and e2e.dpi192.NAME, each in a prefix of its own.
#define E2E_FLOW_HIGH_DPI(name) E2E_FLOW_(name, true)
// A flow that is no test: run by a script (the screenshot) or by hand.
#define E2E_TOOL(name) E2E_FLOW_(name, false)

#define E2E_MESSAGE_(message)                                                                      \
    ([&] {                                                                                         \
        std::ostringstream e2e_stream_;                                                            \
        e2e_stream_ << message;                                                                    \
        return e2e_stream_.str();                                                                  \
    }())

// EXPECT(condition, message): message is a stream expression, e.g. "got " << e2e::Quote(x).
#define EXPECT(condition, message)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            e2e::Fail(__FILE__, __LINE__, std::string(#condition) + ": " + E2E_MESSAGE_(message)); \
    } while (0)

#define REQUIRE(condition, message)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            e2e::Fail(__FILE__, __LINE__, std::string(#condition) + ": " + E2E_MESSAGE_(message)); \
            throw e2e::FlowAborted{#condition};                                                    \
        }                                                                                          \
    } while (0)
