// What the operating system itself says, by routes other than the services under test, and
// a way to put the process into a code page 932 context for the multibyte rules.
#pragma once

#include <string>

namespace platformtest {

// The machine's and the logged-on user's names as the system reports them elsewhere (POSIX:
// the kernel's host name and `id -un`; Windows: the COMPUTERNAME and USERNAME variables).
std::string ReportedMachineName();
std::string ReportedUserName();

// Makes the lead-byte rule that of code page 932. False, with the reason, when that cannot
// be had here.
bool EnterCodePage932(std::string& why);
// Back to what the process had before EnterCodePage932.
void LeaveCodePage932();

} // namespace platformtest
