#include <windows.h>

#include "os_facts.h"

#include <cstdlib>

namespace platformtest {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string ReportedMachineName() { return Variable("COMPUTERNAME"); }

std::string ReportedUserName() { return Variable("USERNAME"); }

// The program's lead-byte rule is code page 932's on Windows whatever the process's code page:
// there is nothing to enter, and nothing that can fail.
bool EnterCodePage932(std::string&) { return true; }

void LeaveCodePage932() {}

} // namespace platformtest
