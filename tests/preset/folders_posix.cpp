// Where the program looks for the preset when there is none beside it, as the environment
// says: the user's own folder, then the system-wide ones, by the XDG base directory rules.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets or unsets the variables for one test and puts back what was there.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, saved] : m_saved) {
            if (saved.first)
                setenv(name.c_str(), saved.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // A null value unsets the variable.
    void Set(const char* name, const char* value) {
        if (m_saved.find(name) == m_saved.end()) {
            const char* old = std::getenv(name);
            m_saved[name] = {old != nullptr, old != nullptr ? old : ""};
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

TEST(PresetFolders, FollowTheEnvironmentByTheBaseDirectoryRules) {
    const struct {
        const char* name;
        const char* configHome; // null: unset
        const char* home;
        const char* configDirs; // null: unset
        std::vector<std::string> folders;
    } cases[] = {
        {"both set", "/c", "/h", "/a:/b", {"/c/orvane/", "/a/orvane/", "/b/orvane/"}},
        {"nothing set: the home's .config, then /etc/xdg",
         nullptr,
         "/h",
         nullptr,
         {"/h/.config/orvane/", "/etc/xdg/orvane/"}},
        {"empty ones are unset ones", "", "/h/", "", {"/h/.config/orvane/", "/etc/xdg/orvane/"}},
        {"a relative XDG_CONFIG_HOME is ignored",
         "config",
         "/h",
         "/a",
         {"/h/.config/orvane/", "/a/orvane/"}},
        {"a separator at the end is not doubled", "/c/", "/h", "/a/", {"/c/orvane/", "/a/orvane/"}},
        {"empty and relative entries are passed over",
         "/c",
         "/h",
         ":/a::rel:./x:/b:",
         {"/c/orvane/", "/a/orvane/", "/b/orvane/"}},
        // Set and not empty, the list is what it says, even with nothing usable in it.
        {"only relative entries: no system-wide folder", "/c", "/h", "rel:x", {"/c/orvane/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment;
        environment.Set("XDG_CONFIG_HOME", c.configHome);
        environment.Set("HOME", c.home);
        environment.Set("XDG_CONFIG_DIRS", c.configDirs);
        std::vector<std::string> folders;
        for (const CString& folder : sys::GetPresetFolders())
            folders.push_back(folder.str());
        EXPECT_EQ(folders, c.folders);
    }
}

} // namespace
