// SPDX-License-Identifier: MIT
// The clock of the commands that follow the bench: monotonic time, and waits between
// polls. One implementation per system.
#pragma once

#include <cstdint>

namespace tarvex {

// Nanoseconds since an arbitrary start, never going back.
uint64_t MonotonicNs();

// Returns after about `ns` nanoseconds, or earlier when a signal comes.
void PauseNs(uint64_t ns);

}  // namespace tarvex
