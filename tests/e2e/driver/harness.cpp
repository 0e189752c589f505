#include "harness.h"

#include "resource.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace e2e {
namespace {

// Wide and Narrow must use the same code page, or names and texts would not survive the trip to
// the program and back.
constexpr UINT kCodePage = 932;
// Long enough for a slow first start of Wine, short enough to fail a hung flow in time.
constexpr DWORD kStartTimeoutMs = 120000;
constexpr DWORD kReplyTimeoutMs = kWaitMs;

// Only Fail writes it and nothing sets it back, so a single failure marks the whole driver
// process.
bool g_failed = false;

// A Unix path becomes the Windows path of its Wine drive; a relative one becomes absolute,
// since the session changes the current directory.
std::string WindowsPath(const std::string& path) {
    if (path.empty())
        return path;
    // A path with a drive letter comes through here too; being absolute already, it keeps its
    // place.
    if (path[0] != '/') {
        char full[MAX_PATH] = {};
        const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        // The call gives 0 on failure and the needed size when the buffer is too small; in both
        // cases the path stays as given.
        return length > 0 && length < MAX_PATH ? std::string(full) : path;
    }
    using ToDos = WCHAR* (*)(const char*);
    // Wine's kernel32 exports this function and Windows' does not, so it is looked up at run time.
    // Without it the path is returned unchanged.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto toDos = kernel ? reinterpret_cast<ToDos>(reinterpret_cast<void*>(
                              GetProcAddress(kernel, "wine_get_dos_file_name")))
                        : nullptr;
    if (toDos == nullptr)
        return path;
    WCHAR* dos = toDos(path.c_str());
    if (dos == nullptr)
        return path;
    std::string result = Narrow(dos);
    // Wine allocates the string on the process heap and leaves freeing it to the caller; Narrow
    // has already copied it.
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

// A message sent to the program, which answers once it has handled it.
LRESULT SendToProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A timeout or a null window gives 0, the same as a real answer of 0: Text then reads as
    // empty, Check as unchecked and ListCount as no entries.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kReplyTimeoutMs,
                             &result))
        return 0;
    return static_cast<LRESULT>(result);
}

struct WindowSearch {
    DWORD process;
    HWND except;
    const char* classPrefix;
    const char* titlePrefix;
    HWND found;
    HWND owner = nullptr; // when set: a window it owns, shown or not yet
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || window == search->except)
        return TRUE;
    if (search->owner != nullptr ? GetWindow(window, GW_OWNER) != search->owner
                                 : !IsWindowVisible(window))
        return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::string(className) != search->classPrefix)
        return TRUE;
    if (search->titlePrefix != nullptr) {
        WCHAR title[512] = {};
        GetWindowTextW(window, title, 512);
        if (Narrow(title).rfind(search->titlePrefix, 0) != 0)
            return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND FindTopWindow(DWORD process, HWND except, const char* className, const char* titlePrefix) {
    WindowSearch search = {process, except, className, titlePrefix, nullptr};
    // EnumWindows also returns FALSE when the callback stops it, so the outcome is read from
    // found, which stays null without a match.
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The system's ANSI code page: its locale's, whatever a program's manifest asks for.
UINT SystemCodePage() {
    wchar_t text[8] = {};
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 8) == 0)
        return 0;
    return static_cast<UINT>(std::wcstoul(text, nullptr, 10));
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The code page the process of the program runs with, as the program itself would read it: a
// thread of that process started at GetACP, whose exit code is the answer. kernel32 is mapped
// at the same address in every process, so the driver's own address of GetACP is the
// program's. 0 when it cannot be asked.
UINT ProgramCodePage(HANDLE process) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC getAcp = kernel != nullptr ? GetProcAddress(kernel, "GetACP") : nullptr;
    if (getAcp == nullptr)
        return 0;
    HANDLE thread = CreateRemoteThread(
        process, nullptr, 0,
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(getAcp)), nullptr, 0,
        nullptr);
    if (thread == nullptr)
        return 0;
    DWORD page = 0;
    if (WaitForSingleObject(thread, kWaitMs) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &page))
        page = 0;
    CloseHandle(thread);
    return page;
}

// The flow runs on the system the test asked for (ORVANE_WINE_LANG, Japanese without it), the
// driver has code page 932 as its manifest asks, and the program the code page the test names
// (ORVANE_E2E_CODE_PAGE; without it the system's, as the product's manifest asks for none):
// otherwise a pass would show nothing of the case its name gives.
void RequireCodePages(HANDLE program) {
    const std::string lang = Variable("ORVANE_WINE_LANG");
    const std::string locale = lang.empty() ? "ja_JP.UTF-8" : lang;
    const UINT system = locale.rfind("ja_JP", 0) == 0 ? 932 : 1252;
    const std::string asked = Variable("ORVANE_E2E_CODE_PAGE");
    const UINT expected = asked.empty() ? system : static_cast<UINT>(std::stoul(asked));
    const UINT page = ProgramCodePage(program);
    Note("system locale " + locale + ": code page " + std::to_string(SystemCodePage()) +
         ", the driver's " + std::to_string(GetACP()) + ", the program's " + std::to_string(page));
    REQUIRE(SystemCodePage() == system,
            "the system's code page is " << SystemCodePage() << ", expected " << system);
    REQUIRE(GetACP() == 932, "the driver runs with code page " << GetACP());
    REQUIRE(page == expected,
            "the program runs with code page " << page << ", expected " << expected);
}

} // namespace

// ---- texts ----------------------------------------------------------------------------------

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    // The first call only measures. With an explicit size no terminator is counted: the six bytes
    // of "閉じる" give a length of 3.
    const int length =
        MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// A character that code page 932 lacks comes out as a substitute, so such text does not convert
// back to what it was.
std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int length = WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), &narrow[0],
                        length, nullptr, nullptr);
    return narrow;
}

// Goes by way of UTF-16, since the system has no direct conversion between two byte encodings.
std::string Utf8(const std::string& text) {
    const std::wstring wide = Wide(text);
    if (wide.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length,
                        nullptr, nullptr);
    return utf8;
}

std::string Quote(const std::string& text) { return "\"" + Utf8(text) + "\""; }

// Quote gives at least the two quote marks, so even an empty first entry leaves joined non-empty
// and the comma is placed correctly.
std::string Join(const std::vector<std::string>& entries) {
    std::string joined;
    for (const std::string& entry : entries)
        joined += (joined.empty() ? "" : ", ") + Quote(entry);
    return joined;
}

std::string Show(const Files& files) {
    std::vector<std::string> shown;
    for (const auto& [name, content] : files)
        shown.push_back(name + " = " + content);
    return Join(shown);
}

// The condition is tested before the clock, so a timeout of 0 still tests once and a change during
// the last sleep still counts. The wait can overrun by one sleep plus the time the condition
// itself takes.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(50);
    }
}

// ---- outcome --------------------------------------------------------------------------------

void Fail(const char* file, int line, const std::string& what) {
    g_failed = true;
    std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    // Output to a pipe is buffered; flushing keeps the line even if the driver hangs or dies next.
    std::fflush(stdout);
}

bool Failed() { return g_failed; }

void Note(const std::string& what) {
    std::printf("  %s\n", what.c_str());
    std::fflush(stdout);
}

std::vector<Flow>& Flows() {
    // Built on the first call, so code that runs during another source file's static
    // initialisation finds the list ready whatever the order.
    static std::vector<Flow> flows;
    return flows;
}

// ---- the session ----------------------------------------------------------------------------

Session::Session(std::string orvane, std::string folder)
    : m_orvane(WindowsPath(orvane)), m_folder(WindowsPath(folder)) {}

Session::~Session() {
    if (m_process.hProcess == nullptr)
        return;
    // A flow that ended early leaves no program behind for the next one.
    if (Running()) {
        TerminateProcess(m_process.hProcess, 99);
        // Termination completes asynchronously; the wait lets the process release its files and
        // its current directory.
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

// Takes effect at the next Start. A relative path is resolved now, against the current directory
// at this call.
void Session::SetProgram(const std::string& orvane) { m_orvane = WindowsPath(orvane); }

void Session::Start() {
    // The folder is taken as the system spells it when it is the current directory, which is
    // what the program will read back.
    REQUIRE(SetCurrentDirectoryA(m_folder.c_str()), "cannot enter " << Quote(m_folder));
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    m_folder = current;

    // The pointer waits in the screen's far corner, away from every window a flow opens.
    // Without a window manager the X server gives the keyboard to the window under the
    // pointer, so the picker, a box or a menu opening or closing there moves it; the program
    // learns of each move only when it next waits, which after a long run is well after the
    // driver's next keys, and then sets the keys it holds as down back to what the X server
    // says: an Alt held for Alt+Space is let go, and the Space presses the focused button.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    std::string commandLine = "\"" + m_orvane + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    const BOOL started = CreateProcessA(m_orvane.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                        0, nullptr, m_folder.c_str(), &startup, &m_process);
    const DWORD error = GetLastError();
    REQUIRE(started, "cannot start " << Quote(m_orvane) << ", error " << error);
    WaitForInputIdle(m_process.hProcess, kStartTimeoutMs);
    const bool shown = WaitUntil(
        [&] {
            m_dialog = FindTopWindow(m_process.dwProcessId, nullptr, "#32770", "Orvane");
            return m_dialog != nullptr || !Running();
        },
        kStartTimeoutMs);
    REQUIRE(shown && m_dialog != nullptr,
            "no dialog titled \"Orvane...\" was shown" << (Running() ? "" : "; the program ended"));
    RequireCodePages(m_process.hProcess);
}

HWND Session::Item(int id) const { return GetDlgItem(m_dialog, id); }

std::string Session::Text(HWND window) const {
    if (window == nullptr)
        return std::string();
    const LRESULT length = SendToProgram(window, WM_GETTEXTLENGTH, 0, 0);
    // One more than the length, for the terminator: "trip" gives 4, a buffer of 5 and 4 copied.
    // The system carries WM_GETTEXT between processes, so a local buffer works.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendToProgram(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return Narrow(text);
}

void Session::SetText(int id, const std::string& text) {
    const std::wstring wide = Wide(text);
    SendToProgram(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void Session::Click(int id) { SendToProgram(Item(id), BM_CLICK, 0, 0); }

// For buttons whose handler opens a modal box: a sent click would wait until that box closed, and
// the driver could not answer it.
void Session::PostClick(int id) { PostMessageW(Item(id), BM_CLICK, 0, 0); }

int Session::Check(int id) const {
    return static_cast<int>(SendToProgram(Item(id), BM_GETCHECK, 0, 0));
}

int Session::ListCount(int id) const {
    return static_cast<int>(SendToProgram(Item(id), LB_GETCOUNT, 0, 0));
}

std::vector<std::string> Session::ListEntries(int id) const {
    std::vector<std::string> entries;
    HWND list = Item(id);
    const int count = ListCount(id);
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendToProgram(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // The length may count bytes of the program's code page: room for that many
        // characters is always enough.
        std::wstring text(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
        const LRESULT copied = SendToProgram(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                             reinterpret_cast<LPARAM>(&text[0]));
        // An error is negative and leaves an empty text. The entry is still added, so positions
        // match those in the list box.
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        entries.push_back(Narrow(text));
    }
    return entries;
}

HWND Session::WaitForMessageBox(DWORD timeoutMs) const {
    HWND box = nullptr;
    WaitUntil(
        [&] {
            // A message box has the same class as the main dialog, so the main dialog is excluded
            // by handle. Any other visible dialog of the process matches too.
            box = FindTopWindow(m_process.dwProcessId, m_dialog, "#32770", nullptr);
            return box != nullptr;
        },
        timeoutMs);
    return box;
}

HWND Session::MessageBoxAfterPostedMessages() {
    // The marker: the header field's modified flag turned over. Nothing of the program reads
    // it, and it changes nothing on the screen.
    HWND header = Item(IDC_HEADER);
    const bool modified = SendToProgram(header, EM_GETMODIFY, 0, 0) != 0;
    PostMessageW(header, EM_SETMODIFY, modified ? FALSE : TRUE, 0);
    const bool handled = WaitUntil(
        [&] { return (SendToProgram(header, EM_GETMODIFY, 0, 0) != 0) != modified; }, kWaitMs);
    REQUIRE(handled, "the program did not handle a message posted to it");
    // A box the handler has just opened shows once its loop first finds its queue empty.
    WindowSearch search = {m_process.dwProcessId, m_dialog, "#32770", nullptr, nullptr, m_dialog};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box's text label has the id -1, which is 0xFFFF in 16 bits. A null box gives an empty
// text.
std::string Session::MessageBoxText(HWND box) const { return Text(GetDlgItem(box, 0xFFFF)); }

void Session::DismissMessageBox(HWND box) {
    // Posted: the box's own loop ends on it, and the handler that showed it goes on.
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    REQUIRE(WaitUntil([&] { return !IsWindow(box); }, kWaitMs), "the box did not close on OK");
}

void Session::BringToForeground() {
    REQUIRE(WaitUntil([&] { return IsWindowEnabled(m_dialog) != FALSE; }, kWaitMs),
            "the dialog stays disabled");
    SetForegroundWindow(m_dialog);
    // The system calls the dialog the foreground at once; its thread takes it as its active
    // window, and gives it its focus, once it handles the activation.
    const bool front = WaitUntil(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            return GetForegroundWindow() == m_dialog &&
                   GetGUIThreadInfo(m_process.dwThreadId, &info) && info.hwndActive == m_dialog &&
                   info.hwndFocus != nullptr && (info.flags & GUI_INMENUMODE) == 0;
        },
        kWaitMs);
    REQUIRE(front, "the dialog did not come to the foreground");
}

void Session::LeaveForeground() {
    SetForegroundWindow(GetDesktopWindow());
    const bool left = WaitUntil(
        [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            return GetForegroundWindow() != m_dialog &&
                   GetGUIThreadInfo(m_process.dwThreadId, &info) && info.hwndActive != m_dialog;
        },
        kWaitMs);
    REQUIRE(left, "the dialog stays in the foreground");
}

void Session::Send(const INPUT* inputs, UINT count) {
    // SendInput gives the number of events it inserted. Passing them in one call keeps other input
    // from slipping in between them.
    REQUIRE(SendInput(count, const_cast<INPUT*>(inputs), sizeof(INPUT)) == count,
            "SendInput failed, error " << GetLastError());
}

namespace {
INPUT KeyInput(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}
} // namespace

void Session::PressKey(WORD key) {
    const INPUT inputs[] = {KeyInput(key, false), KeyInput(key, true)};
    Send(inputs, 2);
}

void Session::PressKeyWithAlt(WORD key) {
    // The key goes down and up while Alt is held, which makes it a system key; Alt is released
    // last so that it does not stay down.
    const INPUT inputs[] = {KeyInput(VK_MENU, false), KeyInput(key, false), KeyInput(key, true),
                            KeyInput(VK_MENU, true)};
    Send(inputs, 4);
}

HWND Session::Focus() const {
    GUITHREADINFO info = {};
    // The size must be set or the call fails. GetFocus would see only the driver's own thread, so
    // the program's main thread is asked about here.
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(m_process.dwThreadId, &info))
        return nullptr;
    return info.hwndFocus;
}

void Session::MouseClick(int id) {
    HWND control = Item(id);
    // A point just inside the control, in its own client coordinates. The real cursor does not
    // move, and callers must wait for the effect.
    const LPARAM at = MAKELPARAM(2, 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
}

void Session::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(window, message, wParam, lParam);
}

bool Session::Running() const {
    // A wait of 0 only looks: WAIT_TIMEOUT means the process has not ended. Before Start there is
    // no handle, and the answer is false.
    return m_process.hProcess != nullptr &&
           WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

void Session::Terminate() {
    if (!Running())
        return;
    TerminateProcess(m_process.hProcess, 1);
    // Returns only when the process is really gone. The handles stay open for WaitForExit and the
    // destructor.
    WaitForSingleObject(m_process.hProcess, INFINITE);
}

bool Session::WaitForExit(DWORD timeoutMs, DWORD* status) {
    if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    // Read only after the process has ended, since a live one would report STILL_ACTIVE. On a
    // timeout the caller's status is left untouched.
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    if (status != nullptr)
        *status = code;
    return true;
}

} // namespace e2e
