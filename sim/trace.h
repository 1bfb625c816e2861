// The bounded access trace in the shared state: appended from the fault path with
// atomics only, read by any process.
#pragma once

#include <cstdint>
#include <vector>

#include "shared_state.h"

namespace tarvexsim {

struct TraceEntry {
    uint64_t number;  // counts every access since the state was created
    uint64_t timeNs;  // CLOCK_MONOTONIC when the access began
    uint32_t card;    // index of the card in the machine file
    uint32_t offset;  // byte offset in the card's window
    bool store;
    uint8_t value;    // the byte stored, or the byte the load returned
    bool stray;       // no register at this offset
    bool violation;   // came sooner than the card allows
};

void AppendTrace(const SharedState& state, const TraceEntry& entry);

// The entries numbered `from` or later that the trace still holds, oldest first.
std::vector<TraceEntry> ReadTrace(const SharedState& state, uint64_t from);

}  // namespace tarvexsim
