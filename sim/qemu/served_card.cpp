#include "served_card.h"

#include <cinttypes>

#include "tarvex_card.h"

namespace tarvexqemu {

ServedCard::ServedCard(tarvexsim::Machine& machine, size_t card, std::FILE* trace)
    : machine_(machine), card_(card), trace_(trace) {
    const tarvexsim::CardDesc& desc = machine.desc().cards[card];
    window_ = static_cast<uint32_t>(desc.windowLength);
    const tarvexsim::PciAddress& at = desc.function.address;
    for (uint16_t offset = 0; offset < 256; offset += 4) {
        uint32_t dword = 0;
        std::string error;
        machine.ConfigRead(at.bus, at.device, at.function, offset, dword, error);
        for (unsigned i = 0; i < 4; ++i)
            powerOn_[offset + i] = static_cast<uint8_t>(dword >> (8 * i));
    }
    // At power-on nothing decodes and the firmware has not placed BAR0 yet.
    powerOn_[0x04] = powerOn_[0x05] = 0;
    for (unsigned i = 0; i < 4; ++i) powerOn_[0x10 + i] = 0;
    // Command: I/O, memory, bus master, parity, SERR, fast back-to-back; cache line,
    // latency; BAR0 down to the window's size; the interrupt line.
    writable_[0x04] = 0x47;
    writable_[0x05] = 0x05;
    writable_[0x0C] = writable_[0x0D] = 0xFF;
    const uint32_t barMask = ~(window_ - 1) & ~uint32_t{TARVEX_BAR_FLAG_BITS};
    for (unsigned i = 0; i < 4; ++i) writable_[0x10 + i] = static_cast<uint8_t>(barMask >> (8 * i));
    writable_[0x3C] = 0xFF;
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
        config_[at] = static_cast<uint8_t>((config_[at] & ~writable_[at]) | (byte & writable_[at]));
    }
}

uint64_t ServedCard::Offset(uint64_t address) const {
    return address - (ConfigRead(0x10, 4) & ~uint64_t{0xF});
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
    Trace("store", offset, size, value);
    for (uint32_t i = 0; i < size && i < 8; ++i)
        if (offset + i < window_)
            machine_.Access(card_, static_cast<uint32_t>(offset + i), true,
                            static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace tarvexqemu
