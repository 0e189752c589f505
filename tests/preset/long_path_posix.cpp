// An executable whose path is past PATH_MAX: its own path cannot be had whole, so no preset
// is looked for anywhere, not even the valid one lying beside it.
#include "report.h"
#include "support/child.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A chain of folders deeper than PATH_MAX below a temporary folder, made and removed through
// descriptors, since no call taking the whole path can reach it.
class DeepFolder {
public:
    explicit DeepFolder(const std::string& base) : m_path(base) {
        m_fds.push_back(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (m_path.size() <= PATH_MAX) {
            const int parent = m_fds.back();
            if (parent < 0 || mkdirat(parent, kPart.c_str(), 0755) != 0)
                return;
            m_fds.push_back(openat(parent, kPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            m_path += "/" + kPart;
        }
    }
    ~DeepFolder() {
        for (const std::string& name : m_files)
            unlinkat(m_fds.back(), name.c_str(), 0);
        for (size_t i = m_fds.size() - 1; i > 0; --i) {
            close(m_fds[i]);
            unlinkat(m_fds[i - 1], kPart.c_str(), AT_REMOVEDIR);
        }
        close(m_fds[0]);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    bool Made() const { return m_path.size() > PATH_MAX && m_fds.back() >= 0; }
    const std::string& path() const { return m_path; }

    bool Write(const std::string& name, const std::string& content, mode_t mode) {
        const int fd =
            openat(m_fds.back(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        m_files.push_back(name);
        const bool whole =
            write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        return close(fd) == 0 && whole;
    }

private:
    const std::string kPart = std::string(200, 'd');
    std::string m_path;
    std::vector<int> m_fds;
    std::vector<std::string> m_files;
};

TEST(PresetBesideALongPath, IsNotLookedFor) {
    testsupport::TempDir base;
    DeepFolder deep(base.path());
    ASSERT_TRUE(deep.Made());

    std::ifstream self(testsupport::SelfPath(), std::ios::binary);
    std::ostringstream program;
    program << self.rdbuf();
    ASSERT_TRUE(deep.Write("test_preset", program.str(), 0755));
    ASSERT_TRUE(deep.Write("Vezuz.szp", "work *.png dest", 0644));

    presettest::Report report;
    std::string error;
    // The child starts in a short folder: the test framework wants a current directory.
    ASSERT_TRUE(presettest::RunReporter(deep.path() + "/test_preset", base.path(),
                                        base / "report.txt", report, error, base / "config",
                                        base / "system"))
        << error;
    EXPECT_EQ(report.moduleFolder, "");
    EXPECT_EQ(report.extFilter, "*.jpg;*jpeg;*.jpe");
    EXPECT_EQ(report.extName, "*.jpg");
    EXPECT_EQ(report.copyDest, "");
    EXPECT_EQ(report.directory, base.path());
    EXPECT_EQ(report.cwdBefore, base.path());
    EXPECT_EQ(report.cwdAfter, report.cwdBefore);
}

} // namespace
