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

const bool kCanChooseCodePage = false;

bool EnterCodePage932(std::string& why) {
    const UINT page = ::GetACP();
    if (page == 932)
        return true;
    why = "the ANSI code page is " + std::to_string(page) + ", not 932";
    return false;
}

void LeaveCodePage932() {}

} // namespace platformtest
