// SPDX-License-Identifier: MIT
// The performance counter on Windows: Windows' own.
#include <windows.h>

#include "os_services.h"

// On failure `count` keeps the caller's value. The count is in ticks, whose length follows from
// the frequency that the next function gives.
bool OsQueryPerformanceCounter(int64_t& count) {
    LARGE_INTEGER value;
    if (QueryPerformanceCounter(&value) == 0) return false;
    count = value.QuadPart;
    return true;
}

bool OsQueryPerformanceFrequency(int64_t& frequency) {
    LARGE_INTEGER value;
    if (QueryPerformanceFrequency(&value) == 0) return false;
    frequency = value.QuadPart;
    return true;
}
