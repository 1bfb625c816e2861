// SPDX-License-Identifier: MIT
#include "card_model.h"

#include "tarvex_card.h"

namespace tarvexsim {
namespace {

// Works out what a load, a store or a change on the input pins does to a card whose whole state is
// one 64-bit word. Nothing is modified in place: each function returns a value or a new word, so a
// caller can run it again on a fresher state. Stores and pin changes both compare the input lines
// before and after, and that comparison sets the changed flag.
constexpr int kPorts = TARVEX_PORT_COUNT;
constexpr int kDirectionShift = 48;
constexpr uint64_t kInterruptEnabled = uint64_t{1} << 56;
constexpr uint64_t kInputsChanged = uint64_t{1} << 57;
constexpr uint8_t kDirectionMask = TARVEX_DIRECTION_J6 | TARVEX_DIRECTION_J8;

uint64_t WithLatch(uint64_t state, int port, uint8_t value) {
    const int shift = 8 * port;
    // The value is widened before the shift because port 5 sits 40 bits up, beyond the width of an
    // int.
    return (state & ~(uint64_t{0xFF} << shift)) | uint64_t{value} << shift;
}

uint64_t WithDirection(uint64_t state, uint8_t bits) {
    return (state & ~(uint64_t{0xFF} << kDirectionShift)) |
           uint64_t{static_cast<uint8_t>(bits & kDirectionMask)} << kDirectionShift;
}

// The lines of every port in input mode, and which ports those are.
struct Lines {
    uint64_t levels = 0;
    uint64_t mask = 0;
};

Lines InputLines(const CardModel& card, uint64_t state, uint64_t inputs) {
    Lines lines;
    for (int p = 0; p < kPorts; ++p) {
        if (!IsInput(state, p)) continue;
        lines.levels |= uint64_t{PortValue(card, state, inputs, p)} << (8 * p);
        lines.mask |= uint64_t{0xFF} << (8 * p);
    }
    return lines;
}

// Sets the changed flag when a line of a port that is an input before and after moved.
uint64_t NoteChanges(const Lines& before, const Lines& after, uint64_t state) {
    // A port that has just changed direction is left out, so switching it to input does not count
    // as a moved line, whatever level it then reads.
    const uint64_t both = before.mask & after.mask;
    return (before.levels & both) != (after.levels & both) ? state | kInputsChanged : state;
}

bool RegisterAt(uint32_t offset, uint32_t& reg) {
    // Offset 24 is register 6, while offset 25 falls between registers and is refused.
    if (offset % 4 != 0) return false;
    reg = offset / 4;
    return reg <= TARVEX_REG_DIRECTION || reg == TARVEX_REG_CONTROL;
}

}  // namespace

uint64_t PowerOnState() {
    return WithDirection(0, kDirectionMask);
}

uint8_t Latch(uint64_t state, int port) {
    return static_cast<uint8_t>(state >> (8 * port));
}

uint8_t DirectionBits(uint64_t state) {
    return static_cast<uint8_t>(state >> kDirectionShift);
}

bool IsInput(uint64_t state, int port) {
    return (DirectionBits(state) & TarvexPortDirectionBit(port)) != 0;
}

uint8_t InputLevel(uint64_t inputs, int port) {
    return static_cast<uint8_t>(inputs >> (8 * port));
}

uint64_t WithInputLevel(uint64_t inputs, int port, uint8_t level) {
    return WithLatch(inputs, port, level);
}

uint8_t PortValue(const CardModel& card, uint64_t state, uint64_t inputs, int port) {
    if (!IsInput(state, port)) return Latch(state, port);
    // Ports pair up three apart, 1 with 4 for example, and applying the step twice returns to the
    // same port.
    const int partner = (port + 3) % kPorts;
    // A looped partner supplies its latch only while it drives; when both ends are inputs, the
    // levels come from the inputs word.
    if (card.loopback && !IsInput(state, partner)) return Latch(state, partner);
    return InputLevel(inputs, port);
}

uint8_t StatusByte(uint64_t state) {
    const bool enabled = (state & kInterruptEnabled) != 0;
    const bool changed = (state & kInputsChanged) != 0;
    // Pending is derived, not stored, so enabling the interrupt while an unacknowledged change is
    // recorded makes it pending at once.
    return static_cast<uint8_t>((enabled ? TARVEX_STATUS_INT_ENABLED : 0) |
                                (changed ? TARVEX_STATUS_INPUTS_CHANGED : 0) |
                                (enabled && changed ? TARVEX_STATUS_INT_PENDING : 0));
}

Access ModelLoad(const CardModel& card, uint64_t state, uint64_t inputs, uint32_t offset) {
    uint32_t reg;
    if (!RegisterAt(offset, reg)) return {state, 0xFF, true};
    if (reg == TARVEX_REG_CONTROL) return {state, StatusByte(state), false};
    if (reg == TARVEX_REG_DIRECTION)
        return {state, static_cast<uint8_t>(DirectionBits(state) | TarvexIdBits(card.cardId)),
                false};
    return {state, PortValue(card, state, inputs, static_cast<int>(reg)), false};
}

Access ModelStore(const CardModel& card, uint64_t state, uint64_t inputs, uint32_t offset,
                  uint8_t value) {
    uint32_t reg;
    if (!RegisterAt(offset, reg)) return {state, 0, true};
    const Lines before = InputLines(card, state, inputs);
    uint64_t next = state;
    if (reg == TARVEX_REG_CONTROL) {
        // Reset needs all its bits set and is tested first, so it overrides other commands in the
        // byte and also drops a recorded change.
        if ((value & TARVEX_CMD_BITS_RESET) == TARVEX_CMD_BITS_RESET)
            return {PowerOnState(), 0, false};
        // Without the write bit the enable state stays as it was, so an acknowledge alone cannot
        // switch the interrupt off.
        if ((value & TARVEX_CMD_BIT_INT_WRITE) != 0)
            next = (value & TARVEX_CMD_BIT_INT_ON) != 0 ? next | kInterruptEnabled
                                                        : next & ~kInterruptEnabled;
        if ((value & TARVEX_CMD_BITS_ACK) == TARVEX_CMD_BITS_ACK) next &= ~kInputsChanged;
        return {next, 0, false};
    }
    if (reg == TARVEX_REG_DIRECTION)
        next = WithDirection(next, value);  // bits 3 and 7 are set on the card
    else
        next = WithLatch(next, static_cast<int>(reg), value);
    // With loopback, a store can move input lines by itself: if port 0 drives and port 3 is an
    // input, changing latch 0 from 0x00 to 0x01 sets the flag.
    return {NoteChanges(before, InputLines(card, next, inputs), next), 0, false};
}

uint64_t ModelInputsChanged(const CardModel& card, uint64_t state, uint64_t before,
                            uint64_t after) {
    return NoteChanges(InputLines(card, state, before), InputLines(card, state, after), state);
}

}  // namespace tarvexsim
