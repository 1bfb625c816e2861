// SPDX-License-Identifier: MIT
#include <time.h>

#include "poll_clock.h"

namespace tarvex {

// Turns CLOCK_MONOTONIC into one count of nanoseconds, and sleeps with a single nanosleep that a
// signal may cut short, so callers recheck the time.
uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void PauseNs(uint64_t ns) {
    const timespec pause{static_cast<time_t>(ns / 1000000000u),
                         static_cast<long>(ns % 1000000000u)};
    nanosleep(&pause, nullptr);
}

}  // namespace tarvex
