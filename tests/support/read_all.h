// Reading a pipe to its end: the one loop for the tests' child processes and the benchmarks'
// (bench/peak_memory.h). POSIX only.
#pragma once

#include <cerrno>
#include <string>
#include <unistd.h>

namespace testsupport {

// Everything that can still be read from the descriptor, until its end or an error.
inline std::string ReadAll(int descriptor) {
    std::string read;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof(buffer));
        if (got > 0)
            read.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    return read;
}

} // namespace testsupport
