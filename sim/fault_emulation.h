// SPDX-License-Identifier: MIT
// Register windows of simulated cards: memory mapped without access rights, whose
// accesses fault and are emulated against the card model by the system's fault
// handler (SIGSEGV on Linux, a vectored exception handler on Windows).
//
// The handler acts only on a fault inside a registered window at one of the two
// instructions of card/include/tarvex_mmio.h; any other fault, and on Linux a
// SIGSEGV that a process sent, goes to the handler that was installed before (or
// the default action), so real crashes still crash. On Linux it runs on the
// thread's alternate stack when there is one. On the fault path there is no
// allocation, lock or stdio: only atomics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "card_model.h"
#include "shared_state.h"

namespace tarvexsim {

// What the fault path knows of one card; fixed before its window is registered.
struct EmulatedCard {
    CardModel model;
    int kind;             // 2: accesses must keep their distance
    uint64_t writeGapNs;  // kind 2: after a store; after a load it is 1 us
};

// Installs the handler (once per process) and measures what one emulated access
// costs. False with a reason where accesses cannot be emulated.
bool StartFaultEmulation(const SharedState* state, const EmulatedCard* cards, std::string& error);

// Reserves a window of `length` bytes (whole pages) whose every access faults, and
// registers it as the window of card `card`; null when it cannot be had.
uint8_t* AddWindow(uint64_t length, uint32_t card);

// The cost of one emulated access, subtracted from the gap between two accesses
// before it is compared with what a card needs.
uint64_t AccessOverheadNs();

// Times one emulated access of a page that belongs to no card.
uint64_t ProbeOverheadNs();

// Applies one access to a card's state, trace and counters; what a load returns.
uint8_t EmulateAccess(uint32_t card, uint32_t offset, bool store, uint8_t value, uint64_t nowNs);

uint64_t MonotonicNs();

}  // namespace tarvexsim
