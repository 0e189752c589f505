#include "os_facts.h"

#include "support/temp_dir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <langinfo.h>
#include <memory>

namespace platformtest {

namespace {

std::string FirstLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    return line;
}

// A Shift JIS locale of our own, compiled once into a temporary folder and found through
// LOCPATH, so that the test needs no change to the system's locales.
struct ShiftJisLocale {
    std::unique_ptr<testsupport::TempDir> folder;
    std::string error;
};

ShiftJisLocale& Locale() {
    static ShiftJisLocale locale = [] {
        ShiftJisLocale made;
        made.folder = std::make_unique<testsupport::TempDir>();
        // localedef warns that Shift JIS is not ASCII compatible and exits with 1 although
        // the locale is complete; whether it can be loaded is what counts.
        const std::string command = "localedef -c -f SHIFT_JIS -i ja_JP '" +
                                    (*made.folder / "ja_JP.SJIS") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            made.error = "cannot run localedef";
        return made;
    }();
    return locale;
}

std::string g_savedLocale;
std::string g_savedLocPath;
bool g_hadLocPath = false;

} // namespace

std::string ReportedMachineName() {
    std::ifstream in("/proc/sys/kernel/hostname");
    return FirstLine(in);
}

std::string ReportedUserName() {
    std::string name;
    if (FILE* pipe = popen("id -un", "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof(line), pipe) != nullptr)
            name = line;
        pclose(pipe);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

bool EnterCodePage932(std::string& why) {
    ShiftJisLocale& locale = Locale();
    if (!locale.error.empty()) {
        why = locale.error;
        return false;
    }
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    g_savedLocale = current ? current : "C";
    const char* path = std::getenv("LOCPATH");
    g_hadLocPath = path != nullptr;
    g_savedLocPath = path ? path : "";
    setenv("LOCPATH", locale.folder->path().c_str(), 1);
    if (std::setlocale(LC_CTYPE, "ja_JP.SJIS") == nullptr) {
        why = "the Shift JIS locale made by localedef in " + locale.folder->path() +
              " cannot be loaded (is the locales package installed?)";
        LeaveCodePage932();
        return false;
    }
    const std::string codeset = nl_langinfo(CODESET);
    if (codeset != "SHIFT_JIS") {
        why = "the locale's character set is " + codeset;
        LeaveCodePage932();
        return false;
    }
    return true;
}

void LeaveCodePage932() {
    std::setlocale(LC_CTYPE, g_savedLocale.empty() ? "C" : g_savedLocale.c_str());
    if (g_hadLocPath)
        setenv("LOCPATH", g_savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}

} // namespace platformtest
