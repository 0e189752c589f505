/*
 * Makes a uniquely named folder under the system's temporary directory and keeps its path, against
 * which Write and Files resolve their names. Files reads contents back through ReadFile, so a test
 * can compare a whole folder at once. The destructor deletes the tree.
 */
#include "support/temp_dir.h"

#include "platform/path_limits.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "orvane-test-" << stamp << "-" << counter++;
        fs::path candidate = fs::temp_directory_path() / name.str();
        std::error_code error;
        // False for a name already taken, even by another process; the next attempt then differs
        // by its counter.
        if (fs::create_directory(candidate, error)) {
            m_path = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code error;
    fs::remove_all(m_path, error);
}

std::string TempDir::operator/(const std::string& name) const {
    return m_path + sys::kPathSeparator + name;
}

void TempDir::Write(const std::string& name, const std::string* content) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    const std::string text = content ? *content : "content of " + name;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

std::map<std::string, std::string> TempDir::Files(const std::string& subfolder) const {
    std::map<std::string, std::string> files;
    const fs::path folder = subfolder.empty() ? fs::path(m_path) : fs::path(*this / subfolder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Subfolders and FIFOs are skipped; opening a FIFO to read could block for good.
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
    return files;
}

std::string ReadFile(const std::string& path) {
    // A missing file gives an empty string, just as an empty one does; Exists tells them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace testsupport
