// The process's start and end on the desktop. The start makes the locale's character set
// UTF-8, the one Qt hands every name and typed text over in; the end is at once, with the
// status, as the runtime's exit takes it.
#include "platform/toolkit/backend.h"
#include "platform/toolkit/qt/view_qt.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <strings.h>

namespace {

bool Utf8Codeset() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

bool EnterUtf8(const std::string& name) {
    return std::setlocale(LC_CTYPE, name.c_str()) != nullptr && Utf8Codeset();
}

} // namespace

namespace backend {

void BeginProgram() {
    // Qt gives file names and typed texts as UTF-8 whatever the locale says, while the
    // double-byte rule (sys::IsLeadByte) reads the locale's character set: under a Shift JIS
    // locale it would take the "." of "あ.jpg" for the second byte of a character, and the
    // extension-only mode would make ".png" of it. So the character set becomes UTF-8 and the
    // language stays the user's. The application object enters the user's locale again as it
    // is made, so it is made first.
    qtview::EnsureApplication();
    if (Utf8Codeset())
        return;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string name = current != nullptr ? current : "C";
    const size_t at = name.find('@');
    const std::string modifier = at != std::string::npos ? name.substr(at) : std::string();
    const std::string language = name.substr(0, std::min(name.find('.'), at));
    const std::string tries[] = {language + ".UTF-8" + modifier, language + ".UTF-8", "C.UTF-8",
                                 "C.utf8"};
    for (const std::string& candidate : tries) {
        if (!candidate.empty() && candidate[0] != '.' && EnterUtf8(candidate))
            return;
    }
    std::setlocale(LC_CTYPE, name.c_str());
    std::fprintf(stderr,
                 "orvane: no UTF-8 locale is installed; names outside ASCII may be misread\n");
}

} // namespace backend

namespace sys {

void exit(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

} // namespace sys
