// SPDX-License-Identifier: MIT
// One register access of a simulated card, as the trace records it.
#pragma once

#include <cstdint>

namespace tarvexsim {

struct TraceEntry {
    uint64_t number;  // counts every access since the state was created
    uint64_t timeNs;  // CLOCK_MONOTONIC when the access began
    uint32_t card;    // index of the card in the machine file
    uint32_t offset;  // byte offset in the card's window
    bool store;
    uint8_t value;   // the byte stored, or the byte the load returned
    bool stray;      // no register at this offset
    bool violation;  // came sooner than the card allows
};

}  // namespace tarvexsim
