// Child processes for the tests, in one place: another program (or this one again) run and
// waited for, and, on POSIX, part of a test run in a forked child, for what must not touch
// the test process itself (a system call filter, a file-size limit).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Variables set for a child, name and value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The full path of the running test program.
std::string SelfPath();

// Runs the program with the arguments in the folder, with the extra environment
// variables, its output going to the log file, and waits for it. Returns its exit status,
// or -1 when it could not be run. A child that does not end within two minutes is stopped
// and fails the test rather than hangs it.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& folder, const Environment& environment,
               const std::string& logPath);

#ifndef _WIN32

struct ChildResult {
    bool exitedCleanly; // the child ran the body and ended with status 0
    int status;         // as waitpid gave it
    std::string report; // what the body returned
};

// Runs the body in a forked child and hands back what it returned.
ChildResult RunInChild(const std::function<std::string()>& body);

struct ChildRun {
    int status = -1; // the exit status, or -1 when the child did not exit by itself
    std::string output;
};

// Runs the program with the arguments in this process's folder, the variables in `unset`
// removed from its environment and those in `environment` set, and hands back its exit
// status and what it wrote (its standard output and error).
ChildRun RunCapturing(const std::string& program, const std::vector<std::string>& args,
                      const Environment& environment, const std::vector<std::string>& unset = {});

#endif

} // namespace testsupport
