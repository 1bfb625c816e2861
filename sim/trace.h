// SPDX-License-Identifier: MIT
// The bounded access trace in the shared state: appended from the fault path with
// atomics only, read by any process.
#pragma once

#include <cstdint>
#include <vector>

#include "shared_state.h"
#include "trace_entry.h"

namespace tarvexsim {

void AppendTrace(const SharedState& state, const TraceEntry& entry);

// The entries numbered `from` or later that the trace still holds, oldest first.
std::vector<TraceEntry> ReadTrace(const SharedState& state, uint64_t from);

}  // namespace tarvexsim
