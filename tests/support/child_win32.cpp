#include <windows.h>

#include "support/child.h"

#include <cstdio>
#include <string>

namespace testsupport {

namespace {

constexpr DWORD kChildLimitMs = 120000;

// The arguments here hold no quotes; a quoted one may hold spaces.
std::string Quote(const std::string& arg) {
    return arg.find_first_of(" \t") == std::string::npos ? arg : "\"" + arg + "\"";
}

} // namespace

std::string SelfPath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    return length > 0 && length < sizeof(path) ? std::string(path, length) : std::string();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder, const Environment& environment,
               const std::string& logPath) {
    std::string commandLine = Quote(program);
    for (const std::string& arg : args)
        commandLine += " " + Quote(arg);
    // The child inherits this process's environment block.
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), value.c_str());

    // Only the log's handle is made inheritable, so the child gets nothing else of ours.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    const HANDLE log = CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    if (log != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = log;
        startup.hStdError = log;
    }
    // Under load Wine now and then fails to bring a new process up and says
    // ERROR_INTERNAL_ERROR; that is the runner's hiccup, not the program's, so try again.
    PROCESS_INFORMATION process = {};
    BOOL started = FALSE;
    DWORD why = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0)
            Sleep(200 * attempt);
        started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr,
                                 log != INVALID_HANDLE_VALUE, 0, nullptr, folder.c_str(), &startup,
                                 &process);
        why = started ? 0 : GetLastError();
        if (why != ERROR_INTERNAL_ERROR)
            break;
    }
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableA(name.c_str(), nullptr);
    if (log != INVALID_HANDLE_VALUE)
        CloseHandle(log);
    if (!started) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", program.c_str(), why);
        return -1;
    }
    // A child that never ends (a reader waiting on a FIFO) fails the test rather than hangs it.
    if (WaitForSingleObject(process.hProcess, kChildLimitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        std::fprintf(stderr, "%s did not end within %lu ms\n", program.c_str(), kChildLimitMs);
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace testsupport
