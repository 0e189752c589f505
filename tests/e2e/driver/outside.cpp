// The Linux side of the flows that act on the window from outside (outside.h).
#include "outside.h"

#include "files.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

// The Linux side drags, waits for the window's status and its end of the drop: three waits of
// at most a minute each.
constexpr DWORD kOutsideTimeoutMs = 200000;

std::string AskOutside(Session& session, const std::vector<std::string>& lines) {
    return AskOutsideWhole(session, lines)[0];
}

std::vector<std::string> AskOutsideWhole(Session& session, const std::vector<std::string>& lines) {
    static int number = 0;
    ++number;
    const std::string base = session.Folder() + "\\outside-" + std::to_string(number);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    MakeFile(base + ".request.part", text);
    REQUIRE(MoveFileA((base + ".request.part").c_str(), (base + ".request").c_str()),
            "cannot put request " << number << " in place, error " << GetLastError());
    const std::string reply = base + ".reply";
    const bool answered = WaitUntil([&] { return Exists(reply); }, kOutsideTimeoutMs);
    REQUIRE(answered,
            "the Linux side did not answer request " << number << " (" << Quote(lines[0]) << ")");
    const std::string whole = ReadWholeFile(reply);
    std::vector<std::string> answer;
    for (size_t start = 0; start < whole.size();) {
        const size_t end = whole.find('\n', start);
        answer.push_back(whole.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? whole.size() : end + 1;
    }
    if (answer.empty())
        answer.push_back("");
    REQUIRE(answer[0].rfind("failed", 0) != 0, "request " << number << ": " << answer[0]);
    return answer;
}

std::vector<long> KeptAttributes(Session& session, const std::vector<std::string>& items) {
    std::vector<std::string> lines = {"attributes"};
    for (const std::string& item : items) {
        std::string unix = Utf8(item);
        std::replace(unix.begin(), unix.end(), '\\', '/');
        lines.push_back(unix);
    }
    const std::vector<std::string> answer = AskOutsideWhole(session, lines);
    REQUIRE(answer.size() == items.size() + 1, "the Linux side gave " << answer.size() - 1
                                                                      << " attributes for "
                                                                      << items.size() << " files");
    std::vector<long> attributes;
    for (size_t i = 1; i < answer.size(); ++i)
        attributes.push_back(answer[i] == "none" ? -1 : std::strtol(answer[i].c_str(), nullptr, 0));
    return attributes;
}

std::string Drop(Session& session, const std::vector<std::string>& items, int over) {
    RECT window = {};
    RECT control = {};
    GetWindowRect(session.Dialog(), &window);
    GetWindowRect(session.Item(over), &control);
    const double width = window.right - window.left;
    const double height = window.bottom - window.top;
    const double fx = ((control.left + control.right) / 2.0 - window.left) / width;
    const double fy = ((control.top + control.bottom) / 2.0 - window.top) / height;
    std::vector<std::string> lines = {"drop " + std::to_string(fx) + " " + std::to_string(fy)};
    for (const std::string& item : items) {
        // Separators are turned in UTF-8, where a "\" is never the second byte of a character
        // as it is in code page 932 (表).
        std::string unix = Utf8(item);
        std::replace(unix.begin(), unix.end(), '\\', '/');
        lines.push_back(unix);
    }
    return AskOutside(session, lines);
}

} // namespace e2e
