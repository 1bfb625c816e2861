// SPDX-License-Identifier: MIT
// Helpers for tests of the card library on simulated machines: choosing a machine,
// reading the accesses the cards saw, and timing calls against direct accesses.
#pragma once

#include <stdlib.h>
#include <time.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "simulator.h"
#include "zyndrvx.h"

namespace simtest {

// A machine file of tests/cardlib/machines, with state of this process alone.
inline void UseMachine(const char* name) {
    ::setenv("TARVEX_SIM", (std::string(TARVEX_CARDLIB_MACHINES "/") + name).c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
}

inline tarvexsim::Machine& Sim() {
    return *tarvexsim::Machine::Active();
}

struct Access {
    uint32_t card;  // index in the machine file
    uint32_t offset;
    bool store;
    uint8_t value;
    bool operator==(const Access&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Access& a) {
    return os << "card " << a.card << (a.store ? " store " : " load ") << a.offset << " = "
              << int{a.value};
}

inline std::vector<Access> AccessesSince(uint64_t mark) {
    std::vector<Access> out;
    for (const tarvexsim::TraceEntry& e : Sim().Trace(mark))
        out.push_back({e.card, e.offset, e.store, e.value});
    return out;
}

// The window the library has, handed out again by the driver.
inline uint8_t* Window(uint64_t length, uint64_t bar0) {
    const MapRequest request{length, bar0};
    return MapPhysToLin(&request);
}

inline uint64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// The step of the counter that the library waits on, in ns: 1 on Linux, 100 for
// the 10 MHz counter of Wine. Timing thresholds allow three steps either way: what
// quantisation takes off or adds to a measured difference, and a wait that reads the
// counter without waiting.
inline int64_t CounterStepNs() {
#if defined(_WIN32)
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000000000 / frequency.QuadPart;
#else
    timespec resolution;
    clock_getres(CLOCK_MONOTONIC, &resolution);
    return static_cast<int64_t>(resolution.tv_sec) * 1000000000 + resolution.tv_nsec;
#endif
}

inline int64_t TimingSlackNs() {
    return 3 * CounterStepNs();
}

// The most a call may take beyond its direct access when no delay is due: the
// library's own code, far below the shortest delay (1 us). AddressSanitizer slows
// that code several times, so it gets twice the room there.
inline int64_t NoDelayBoundNs() {
#if defined(__SANITIZE_ADDRESS__)
    return 500 + TimingSlackNs();
#else
    return 250 + TimingSlackNs();
#endif
}

// The median time a call takes beyond the same access made directly, so that what
// the emulation costs (which differs between builds) cancels out.
template <typename Call, typename Raw>
int64_t ExtraNs(Call call, Raw raw) {
    std::vector<int64_t> extra;
    for (int i = 0; i < 41; ++i) {
        const uint64_t t0 = NowNs();
        raw();
        const uint64_t t1 = NowNs();
        call();
        const uint64_t t2 = NowNs();
        extra.push_back(static_cast<int64_t>(t2 - t1) - static_cast<int64_t>(t1 - t0));
    }
    std::nth_element(extra.begin(), extra.begin() + 20, extra.end());
    return extra[20];
}

}  // namespace simtest
