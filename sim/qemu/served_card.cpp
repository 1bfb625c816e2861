// SPDX-License-Identifier: MIT
#include "served_card.h"

#include <cinttypes>

#include "pci_config_space.h"
#include "tarvex_card.h"

namespace tarvexqemu {
namespace {

// The low `length` bytes of `value` at `offset`, lowest first.
void Put(std::array<uint8_t, PCICFG_SPACE_SIZE>& space, unsigned offset, uint32_t value,
         unsigned length) {
    for (unsigned i = 0; i < length; ++i)
        space[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ServedCard::ServedCard(tarvexsim::Machine& machine, size_t card, std::FILE* trace)
    : machine_(machine), card_(card), trace_(trace) {
    const tarvexsim::CardDesc& desc = machine.desc().cards[card];
    window_ = static_cast<uint32_t>(desc.windowLength);
    const tarvexsim::PciAddress& at = desc.function.address;
    for (uint16_t offset = 0; offset < PCICFG_SPACE_SIZE; offset += 4) {
        uint32_t dword = 0;
        std::string error;
        machine.ConfigRead(at.bus, at.device, at.function, offset, dword, error);
        Put(powerOn_, offset, dword, 4);
    }
    // At power-on nothing decodes and the firmware has not placed BAR0 yet.
    Put(powerOn_, PCICFG_COMMAND, 0, 2);
    // All 32 bits are cleared, flag bits included, which makes BAR0 a 32-bit memory BAR.
    Put(powerOn_, PCICFG_BAR0, 0, 4);
    // Command: I/O, memory, bus master, parity, SERR, interrupt disable; cache line,
    // latency; BAR0 down to the window's size; the interrupt line.
    Put(writable_, PCICFG_COMMAND,
        PCICFG_COMMAND_IO | PCICFG_COMMAND_MEMORY | PCICFG_COMMAND_MASTER | PCICFG_COMMAND_PARITY |
            PCICFG_COMMAND_SERR | PCICFG_COMMAND_INTX_DISABLE,
        2);
    writable_[PCICFG_CACHE_LINE_SIZE] = writable_[PCICFG_LATENCY_TIMER] = 0xFF;
    // A guest finds the size by writing all ones and reading back: with a window of 0x100, bits 8
    // to 31 stick and the lower ones stay 0. This needs a window length that is a power of two.
    Put(writable_, PCICFG_BAR0, ~(window_ - 1) & ~uint32_t{TARVEX_BAR_FLAG_BITS}, 4);
    writable_[PCICFG_INTERRUPT_LINE] = 0xFF;
    Reset();
}

void ServedCard::Reset() {
    config_ = powerOn_;
}

uint32_t ServedCard::ConfigRead(uint32_t address, int length) const {
    uint32_t value = 0;
    for (int i = 0; i < length && i < 4; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        if (at < config_.size()) value |= uint32_t{config_[at]} << (8 * i);
    }
    return value;
}

void ServedCard::ConfigWrite(uint32_t address, uint32_t value, int length) {
    for (int i = 0; i < length && i < 4; ++i) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        if (at >= config_.size()) continue;
        const auto byte = static_cast<uint8_t>(value >> (8 * i));
        // Read-only bits keep their value without an error: 0x12 under mask 0x0F, written with
        // 0xFF, becomes 0x1F.
        config_[at] = static_cast<uint8_t>((config_[at] & ~writable_[at]) | (byte & writable_[at]));
    }
}

// With BAR0 at 0xFEB00000, address 0xFEB00004 gives 4. An address below BAR0 wraps to a huge
// offset, which the callers' window check turns away.
uint64_t ServedCard::Offset(uint64_t address) const {
    return address - (ConfigRead(PCICFG_BAR0, 4) & ~uint64_t{TARVEX_BAR_FLAG_BITS});
}

void ServedCard::Trace(const char* what, uint64_t offset, uint32_t size, uint64_t value) const {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "%zu %s 0x%03" PRIx64 " %u 0x%02" PRIx64 "\n", card_, what, offset, size,
                 value);
    std::fflush(trace_);
}

// A wider access reaches the bytes it covers, each once, lowest first; the trace
// keeps its width, so that a test sees it.
uint64_t ServedCard::BarRead(uint64_t address, uint32_t size) {
    const uint64_t offset = Offset(address);
    uint64_t value = 0;
    // Bytes past the window read as 0xFF: 4 bytes at 0x7E of a 0x80 window give two card bytes
    // with 0xFFFF above them.
    for (uint32_t i = 0; i < size && i < 8; ++i)
        value |= uint64_t{offset + i < window_
                              ? machine_.Access(card_, static_cast<uint32_t>(offset + i), false, 0)
                              : uint8_t{0xFF}}
                 << (8 * i);
    Trace("load", offset, size, value);
    return value;
}

void ServedCard::BarWrite(uint64_t address, uint64_t value, uint32_t size) {
    const uint64_t offset = Offset(address);
    // The trace gets the whole value, even when some of its bytes fall outside the window and are
    // dropped below.
    Trace("store", offset, size, value);
    for (uint32_t i = 0; i < size && i < 8; ++i)
        if (offset + i < window_)
            machine_.Access(card_, static_cast<uint32_t>(offset + i), true,
                            static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace tarvexqemu
