// SPDX-License-Identifier: MIT
// Registry entries for PCI functions as Windows lists them, so that the card
// library's registry pass finds its devices on a simulated machine without a .reg
// file, and on Linux.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pci_ids.h"
#include "registry.h"

namespace tarvexreg {

struct RegistryDevice {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendorId = 0;
    uint16_t deviceId = 0;
    uint16_t subVendorId = 0;
    uint16_t subSystemId = 0;
    uint8_t revision = 0;
    uint32_t classCode = 0;
};

// Windows 95, 98 and Me (major version below 5), 2000 to 2003 (5), Vista and later.
enum class RegistryLayout { Win9x, Nt5, Nt6 };

RegistryLayout LayoutForVersion(uint32_t major);

// What a function is called: the TARVEX card's own name, else its pci.ids name.
std::string DeviceDescription(const PciIds& ids, uint16_t vendorId, uint16_t deviceId);

// The registry that Windows of `layout` keeps for these functions, with names from
// the PCI ID database at `pciIds` (the standard places when empty).
Registry GenerateRegistry(const std::vector<RegistryDevice>& devices, RegistryLayout layout,
                          const std::string& pciIds);

}  // namespace tarvexreg
