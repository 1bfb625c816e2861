// SPDX-License-Identifier: MIT
// The performance counter on Linux: nanoseconds of CLOCK_MONOTONIC.
#include <time.h>

#include "os_services.h"

bool OsQueryPerformanceCounter(int64_t& count) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    count = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}

bool OsQueryPerformanceFrequency(int64_t& frequency) {
    frequency = 1000000000;
    return true;
}
