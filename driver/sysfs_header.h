// SPDX-License-Identifier: MIT
// The configuration header of a function whose config file this user may not read,
// as far as the attributes that every user may read give it. Registers that no
// attribute holds (Command, the BARs, the ROM base and the rest) stay unknown.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pci_config_space.h"

namespace zyndrvx {

struct AttributeHeader {
    std::array<uint32_t, PCICFG_HEADER_SIZE / 4> dwords{};
    uint32_t known = 0;  // bit n: dwords[n] is what the attributes give

    bool Knows(uint16_t offset) const {
        return offset < PCICFG_HEADER_SIZE && (known >> (offset / 4) & 1) != 0;
    }
};

// The header of the function in `functionDir` on bus `bus`, its IDs from vendor and
// device, class and revision, the header type from the class (and `multiFunction`:
// more functions of its device are listed), a device's subsystem IDs and interrupt
// line (irq), a bridge's bus numbers (secondary_bus_number, subordinate_bus_number).
// None when vendor or device cannot be read.
std::optional<AttributeHeader> HeaderFromAttributes(const std::string& functionDir, uint8_t bus,
                                                    bool multiFunction);

}  // namespace zyndrvx
