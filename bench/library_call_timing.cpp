// SPDX-License-Identifier: MIT
// The C side of python_call_bench.py: a batch of Ortex_in2 or Ortex_out2 calls through
// the library's exported interface, timed in C. The benchmark loads this module into
// its own process, so that the C calls and the Python package's run in one process,
// batch after batch, on the same cards.
#include <stdint.h>
#include <time.h>

#include "ortex.h"

namespace {

double NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

}  // namespace

extern "C" {

// The time per call of `calls` calls of Ortex_in2(id, 3), in nanoseconds.
__attribute__((visibility("default"))) double TimeIn2(int32_t id, int32_t calls) {
    const double start = NowNs();
    for (int32_t i = 0; i < calls; ++i) Ortex_in2(id, 3);
    return (NowNs() - start) / (calls > 0 ? calls : 1);
}

// The same for Ortex_out2(id, 0, i).
__attribute__((visibility("default"))) double TimeOut2(int32_t id, int32_t calls) {
    const double start = NowNs();
    for (int32_t i = 0; i < calls; ++i) Ortex_out2(id, 0, i & 0xFF);
    return (NowNs() - start) / (calls > 0 ? calls : 1);
}
}
