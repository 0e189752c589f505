// Runs part of a test in a forked child process, for what must not touch the test process
// itself (a system call filter, a file-size limit), and hands back what the child reported.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

struct ChildResult {
    bool exitedCleanly; // the child ran the body and ended with status 0
    int status;         // as waitpid gave it
    std::string report; // what the body returned
};

ChildResult RunInChild(const std::function<std::string()>& body);

} // namespace testsupport
