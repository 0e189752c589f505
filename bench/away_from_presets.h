// The benchmarks open the dialog, which reads a preset: never one of whoever runs them. One in
// ~/.config/orvane/ or /etc/xdg/orvane/ would set the copy destination, and the copy runs would
// fill it with thousands of files. Both preset folders become one empty folder of the run's own,
// removed when the benchmark ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

inline void KeepAwayFromPresets() {
    static char folder[] = "/tmp/orvane-bench-presets-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("cannot make an empty preset folder");
        std::exit(1);
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_CONFIG_DIRS", folder, 1);
    std::atexit([] { rmdir(folder); });
}

} // namespace bench
