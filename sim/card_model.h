// SPDX-License-Identifier: MIT
// The register behaviour of a TARVEX card, as pure functions of its state word, so
// that one compare-and-swap applies an access (across processes, and safely when a
// process dies half-way).
//
// State word: bits 0-47 the latches of ports 0-5 (8 bits each), bits 48-55 the
// direction bits as register 6 holds them (bits 0-2 connector 1, 4-6 connector 2;
// set = input), bit 56 interrupt enabled, bit 57 input lines changed since the last
// acknowledge. Inputs word: bits 0-47 the levels on the input lines of ports 0-5.
#pragma once

#include <cstdint>

namespace tarvexsim {

struct CardModel {
    int cardId;     // 0..3, read from bits 3 and 7 of register 6
    bool loopback;  // J6 port n wired to J8 port n
};

// Power-on and reset: every port input, latches cleared, interrupt disabled.
uint64_t PowerOnState();

uint8_t Latch(uint64_t state, int port);
uint8_t DirectionBits(uint64_t state);
bool IsInput(uint64_t state, int port);
uint8_t InputLevel(uint64_t inputs, int port);
uint64_t WithInputLevel(uint64_t inputs, int port, uint8_t level);

// What a port reads: its latch when it drives, else the lines on its pins.
uint8_t PortValue(const CardModel& card, uint64_t state, uint64_t inputs, int port);

uint8_t StatusByte(uint64_t state);

struct Access {
    uint64_t state;  // after the access
    uint8_t value;   // what a load returns
    bool stray;      // no register at this offset
};

// Offsets are byte offsets in the window; register n sits at 4 * n.
Access ModelLoad(const CardModel& card, uint64_t state, uint64_t inputs, uint32_t offset);
Access ModelStore(const CardModel& card, uint64_t state, uint64_t inputs, uint32_t offset,
                  uint8_t value);

// The state after the input levels change from `before` to `after`.
uint64_t ModelInputsChanged(const CardModel& card, uint64_t state, uint64_t before, uint64_t after);

}  // namespace tarvexsim
