// SPDX-License-Identifier: MIT
// Under Wine: what one emulated register access costs through the vectored
// handler, and how far WaitMicroseconds(1.0) overshoots on the performance counter,
// as medians and 99th percentiles of many runs. Times are read on the counter, whose
// step (0.1 us under Wine) bounds their precision.
// Usage: windows_timing_bench MACHINE_FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "card_table.h"
#include "library_state.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"

using ortex::g_state;

namespace {

double Now() {
    static const double usPerTick = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1e6 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * usPerTick;
}

template <typename Run>
void Report(const char* what, Run run) {
    std::vector<double> us;
    for (int i = 0; i < 20000; ++i) us.push_back(run());
    std::sort(us.begin(), us.end());
    std::printf("%-40s median %6.2f us  p99 %6.2f us\n", what, us[us.size() / 2],
                us[us.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    _putenv_s("TARVEX_SIM", argv[1]);
    _putenv_s("TARVEX_SIM_STATE", "private");
    const MapRequest request{0x400000, 0xfd000000};  // the 0101 card of the demo bench
    uint8_t* window = InitializeZynDrvX() == 1 ? MapPhysToLin(&request) : nullptr;
    if (window == nullptr) {
        std::printf("%s\n", ZynDrvXLastError());
        return 1;
    }
    Report("emulated register load", [window] {
        const double start = Now();
        MmioRead8(window);
        return Now() - start;
    });
    Report("emulated register store", [window] {
        const double start = Now();
        MmioWrite8(window, 0x5A);
        return Now() - start;
    });
    Report("counter read", [] {
        const double start = Now();
        return Now() - start;
    });
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    g_state.usPerTick = 1e6 / static_cast<double>(static_cast<uint32_t>(f.QuadPart));
    Report("WaitMicroseconds(1.0) overshoot", [] {
        const double start = Now();
        WaitMicroseconds(1.0);
        return Now() - start - 1.0;
    });
    return 0;
}
