// SPDX-License-Identifier: MIT
// A register access through the current window, as Ortex_in, Ortex_out, Ortex_in2
// and Ortex_out2 make it: inline, so that an access costs a few instructions beside
// its load or store. Only an access that waits after it is a call.
#pragma once

#include <cstdint>

#include "card_table.h"
#include "library_state.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

// Whether an access through the current window waits after it: when the card that
// the device search found last is kind 2, or the current window's card is. The
// process-wide kind alone would let an access to a 494f card go without its delay
// after the device search last found a 0101 card; the card loses it then.
inline bool CurrentAccessWaits() {
    return ortex::g_state.devKind == TARVEX_KIND2 || ortex::g_state.curKind == TARVEX_KIND2;
}

// The register (taken modulo 256) in the current window; null when there is no
// window or the register is 255.
inline uint8_t* CurrentRegister(int32_t reg) {
    const uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
    uint8_t* base = ortex::g_state.curBase;
    if (base == nullptr || r == TARVEX_REG_CONTROL) return nullptr;
    return base + TarvexRegisterOffset(r);
}

// An access that the wait follows: after a read the read delay of kind 2, after a
// write the write-to-write delay. Out of line, as the wait of a microsecond or so
// dwarfs the call, so that the access without it keeps no register across a call.
int32_t ReadThenWait(uint8_t* address);
int32_t WriteThenWait(uint8_t* address, uint8_t value);

// A register access through the current window; 1 when CurrentRegister refuses it.
// An access that waits takes a microsecond anyway: its branch is the one laid aside.
inline int32_t ReadCurrent(int32_t reg) {
    uint8_t* address = CurrentRegister(reg);
    if (address == nullptr) return 1;
    if (CurrentAccessWaits()) [[unlikely]]
        return ReadThenWait(address);
    return MmioRead8(address);
}

inline int32_t WriteCurrent(int32_t reg, int32_t value) {
    uint8_t* address = CurrentRegister(reg);
    if (address == nullptr) return 1;
    const auto byte = static_cast<uint8_t>(value & 0xFF);
    if (CurrentAccessWaits()) [[unlikely]]
        return WriteThenWait(address, byte);
    MmioWrite8(address, byte);
    return 0;
}
