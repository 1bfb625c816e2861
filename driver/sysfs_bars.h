// SPDX-License-Identifier: MIT
// Which memory BAR of which PCI function a window lies in: as the kernel assigned
// the BARs (each function's resource file), and as the functions' BAR registers
// claim them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "failure.h"

namespace zyndrvx {

struct Bar {
    std::string device;  // "0000:01:00.0"
    int index;
    uint64_t start;
    uint64_t end;  // inclusive
    uint64_t flags;

    bool Holds(uint64_t address) const { return start <= address && address <= end; }
    bool IsMemory() const;
};

// The memory BAR that holds [first, last] whole, of the one function whose BAR
// register claims it, with its memory decoding on and every bridge above it
// forwarding the BAR; otherwise none, and the reason in `failure`. A card whose
// BAR register holds an address that the kernel gave to another function is thus
// never mapped onto that function's registers.
std::optional<Bar> FindWindowBar(const std::string& devicesDir, uint64_t first, uint64_t last,
                                 Failure& failure);

}  // namespace zyndrvx
