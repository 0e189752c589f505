// A temporary folder for one test, removed with everything in it when the test ends, and
// helpers to fill it with files of distinct content and read them back.
#pragma once

#include <map>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return m_path; }
    // The folder joined with a name by the platform's separator.
    std::string operator/(const std::string& name) const;

    // Writes a file whose content is its name unless content is given.
    void Write(const std::string& name, const std::string* content = nullptr) const;
    void Write(const std::string& name, const std::string& content) const { Write(name, &content); }
    // Every file directly in the folder (or a subfolder of it): name to content.
    std::map<std::string, std::string> Files(const std::string& subfolder = "") const;

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

} // namespace testsupport
