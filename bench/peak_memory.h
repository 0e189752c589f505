// The peak resident size of work done in a forked child, so that what the benchmark has
// already done in its own process does not count: the child starts with the parent's
// pages, and each mark it takes is the child's peak so far.
#pragma once

#include "tests/support/read_all.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Runs `work` in a forked child; the work calls `mark()` at each point whose peak resident
// size it wants. The child ends with _exit once the work returns, running no destructor.
// Returns the peaks (KiB, as getrusage gives them) in order, or nothing when the child could
// not run or took another number of marks than `count`.
inline std::vector<long>
PeaksInChild(size_t count, const std::function<void(const std::function<void()>&)>& work) {
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    if (child == 0) {
        close(ends[0]);
        std::vector<long> peaks;
        peaks.reserve(count);
        work([&peaks] {
            struct rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            peaks.push_back(usage.ru_maxrss);
        });
        const char* bytes = reinterpret_cast<const char*>(peaks.data());
        const size_t size = peaks.size() * sizeof(long);
        for (size_t written = 0; written < size;) {
            const ssize_t wrote = write(ends[1], bytes + written, size - written);
            if (wrote <= 0)
                break;
            written += static_cast<size_t>(wrote);
        }
        _exit(0);
    }
    close(ends[1]);
    const std::string read = testsupport::ReadAll(ends[0]);
    close(ends[0]);
    waitpid(child, nullptr, 0);
    if (read.size() != count * sizeof(long))
        return {};
    std::vector<long> peaks(count);
    read.copy(reinterpret_cast<char*>(peaks.data()), read.size());
    return peaks;
}

} // namespace bench
