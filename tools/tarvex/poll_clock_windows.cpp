// SPDX-License-Identifier: MIT
// Windows' own counter and wait: clock_gettime and nanosleep would bring the threads
// library into the tool.
#include <windows.h>

#include "poll_clock.h"

namespace tarvex {

uint64_t MonotonicNs() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    const uint64_t f = static_cast<uint64_t>(frequency.QuadPart);
    const uint64_t c = static_cast<uint64_t>(count.QuadPart);
    return c / f * 1000000000u + c % f * 1000000000u / f;
}

void PauseNs(uint64_t ns) {
    Sleep(static_cast<DWORD>((ns + 999999u) / 1000000u));
}

}  // namespace tarvex
