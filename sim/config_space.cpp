// SPDX-License-Identifier: MIT
#include "config_space.h"

namespace tarvexsim {
namespace {

// Turns the description of a PCI function into the bytes of its configuration space, low byte
// first on any host. Common fields are written first, then those that depend on the header type,
// and finally the raw dwords of the description, so later writes replace earlier ones where they
// overlap.
void Put16(ConfigSpace& c, unsigned offset, uint16_t v) {
    c[offset] = static_cast<uint8_t>(v);
    c[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(ConfigSpace& c, unsigned offset, uint32_t v) {
    Put16(c, offset, static_cast<uint16_t>(v));
    Put16(c, offset + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

ConfigSpace BuildConfigSpace(const FunctionDesc& f) {
    // The braces zero the array, so a register that nothing below writes reads as 0.
    ConfigSpace c{};
    Put16(c, PCICFG_VENDOR_ID, f.vendorId);
    Put16(c, PCICFG_DEVICE_ID, f.deviceId);
    Put16(c, PCICFG_COMMAND, f.command);
    Put16(c, PCICFG_STATUS, f.status);
    // Class code and revision share a dword with the revision lowest: 0x020000 and 0x01 give
    // 0x02000001.
    Put32(c, PCICFG_REVISION, f.classCode << 8 | f.revision);
    c[PCICFG_HEADER_TYPE] =
        static_cast<uint8_t>(f.headerType | (f.multifunction ? PCICFG_HEADER_MULTIFUNCTION : 0));
    for (size_t k = 0; k < f.bars.size(); ++k)
        Put32(c, PCICFG_BAR0 + PCICFG_BAR_STRIDE * static_cast<unsigned>(k), f.bars[k]);
    // In a bridge header the bus numbers occupy the place of the third base address register, so
    // they must be written after the loop above.
    if (f.headerType == PCICFG_HEADER_TYPE_BRIDGE || f.headerType == PCICFG_HEADER_TYPE_CARDBUS) {
        c[PCICFG_PRIMARY_BUS] = f.busNumbers[0];
        c[PCICFG_SECONDARY_BUS] = f.busNumbers[1];
        c[PCICFG_SUBORDINATE_BUS] = f.busNumbers[2];
    }
    if (f.headerType == PCICFG_HEADER_TYPE_BRIDGE) {
        const auto window = [&c](unsigned base, unsigned limit, const BridgeWindow& w) {
            Put16(c, base, static_cast<uint16_t>(w.first >> PCICFG_WINDOW_SHIFT));
            Put16(
                c, limit,
                static_cast<uint16_t>(w.last >> PCICFG_WINDOW_SHIFT & PCICFG_WINDOW_ADDRESS_MASK));
        };
        window(PCICFG_MEMORY_BASE, PCICFG_MEMORY_LIMIT, f.memoryWindow.value_or(BridgeWindow{}));
        window(PCICFG_PREFETCH_BASE, PCICFG_PREFETCH_LIMIT, f.prefetchWindow);
    }
    Put16(c, PCICFG_SUBSYSTEM_VENDOR_ID, f.subVendorId);
    Put16(c, PCICFG_SUBSYSTEM_ID, f.subSystemId);
    Put32(c, f.headerType == PCICFG_HEADER_TYPE_BRIDGE ? PCICFG_BRIDGE_ROM : PCICFG_ROM, f.rom);
    c[PCICFG_INTERRUPT_LINE] = f.interruptLine;
    c[PCICFG_INTERRUPT_PIN] = f.interruptPin;
    // Kept last so that a described dword overrides all four bytes built at its offset.
    for (const auto& [offset, dword] : f.config) Put32(c, offset, dword);
    return c;
}

}  // namespace tarvexsim
