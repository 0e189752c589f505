// The run display's clock, driven by the test: each read moves it on by a fixed step, so the
// display paints after every (paint interval / step) entries however fast the machine runs
// the loop. The steady clock comes back when the object goes.
#pragma once

#include "rename/run_display.h"

#include <chrono>

namespace testsupport {

class SteppedRunClock {
public:
    explicit SteppedRunClock(std::chrono::nanoseconds step) {
        Step() = step;
        Reads() = 0;
        RunDisplay::SetClock(&Read);
    }
    ~SteppedRunClock() { RunDisplay::SetClock(nullptr); }
    SteppedRunClock(const SteppedRunClock&) = delete;
    SteppedRunClock& operator=(const SteppedRunClock&) = delete;

    // How often the display read the time.
    static long long reads() { return Reads(); }

private:
    static std::chrono::nanoseconds& Step() {
        static std::chrono::nanoseconds step{0};
        return step;
    }
    static long long& Reads() {
        static long long reads = 0;
        return reads;
    }
    static RunDisplay::Clock::time_point Read() {
        return RunDisplay::Clock::time_point() + Step() * Reads()++;
    }
};

} // namespace testsupport
