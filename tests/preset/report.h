// Runs a copy of this test program as a child process whose dialog reads a real preset
// file: the child runs the reporter test only, opens the dialog on the model backend, and
// writes down what the preset reached (control texts, current directory, copy destination)
// for the parent to check.
// (The child itself is run by tests/support/child.h.)
#pragma once

#include <string>

namespace presettest {

// What the child saw, each text byte for byte.
struct Report {
    std::string directory; // control 1000
    std::string extFilter; // control 1013
    std::string extName;   // control 1016
    std::string copyDest;  // m_strCopyDest
    std::string moduleFolder;
    std::string cwdBefore; // the current directory before the dialog opened
    std::string cwdAfter;
};

// The environment variable that names the report file; the reporter test writes there, and
// exists only where it is set.
extern const char kReportVariable[];

// Runs the program's reporter test in the folder and reads what it wrote. On failure
// returns false and says why in `error`, with the child's output.
// The child's user configuration folder ($XDG_CONFIG_HOME on POSIX) is `userConfig`, and
// its list of system-wide ones ($XDG_CONFIG_DIRS) `systemConfig`; a `home` that is not empty
// becomes its $HOME.
bool RunReporter(const std::string& program, const std::string& folder,
                 const std::string& reportPath, Report& report, std::string& error,
                 const std::string& userConfig, const std::string& systemConfig,
                 const std::string& home = "");

// Writes and reads the report file: each text as its length, a colon, its bytes and a line
// feed, so that texts holding line ends or any other byte survive.
void WriteReport(const std::string& path, const Report& report);
bool ReadReport(const std::string& path, Report& report);

} // namespace presettest
