// SPDX-License-Identifier: MIT
// What the operating system's part of the register emulation (its fault handler,
// clock and page reservation) and the shared part tell each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fault_emulation.h"

namespace tarvexsim {

// The window of the page that times the emulation; it belongs to no card.
constexpr uint32_t kCalibrationCard = 0xFFFFFFFF;

inline constexpr char kForeignAccessMessage[] =
    "tarvex-sim: a simulated register window was accessed other than by a byte "
    "access of card/include/tarvex_mmio.h\n";

// The state and cards the handler acts on; set before the handler runs.
void UseCards(const SharedState* state, const EmulatedCard* cards);

// Pages of at least `length` bytes, that fault at every access; how many bytes they
// hold in `size`. Null when they cannot be reserved.
uint8_t* ReservePages(size_t length, size_t& size);

// Reserves the probe page (a calibration window) and times it 16 times.
bool UseProbePage();

enum class Fault {
    NotOurs,   // outside every window, or code fetched from one
    Foreign,   // inside a window, but not by one of the two byte accesses
    Emulated,  // done: a load's value is in the low byte of `ax`
};

// Emulates the faulting instruction at `ip` that touched `address`, with the
// processor's EDX/RDX in `dx` and EAX/RAX in `ax`. The caller steps the
// instruction pointer by TARVEX_MMIO_LENGTH after Fault::Emulated.
Fault EmulateFault(uintptr_t address, uintptr_t ip, uintptr_t dx, uintptr_t& ax, uint64_t nowNs);

}  // namespace tarvexsim
