// Registry entries for PCI functions as Windows lists them, so that the card
// library's registry pass finds its devices on a simulated machine without a .reg
// file, and on Linux.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pci_ids.h"
#include "registry.h"
#include "sim_api.h"

namespace tarvexsim {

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
    std::string description;  // UTF-8
};

// Windows 95, 98 and Me (major version below 5), 2000 to 2003 (5), Vista and later.
enum class RegistryLayout { Win9x, Nt5, Nt6 };

TARVEXSIM_API RegistryLayout LayoutForVersion(uint32_t major);

// What a function is called: the TARVEX card's own name, else its pci.ids name.
TARVEXSIM_API std::string DeviceDescription(const PciIds& ids, uint16_t vendorId,
                                            uint16_t deviceId);

TARVEXSIM_API Registry GenerateRegistry(const std::vector<RegistryDevice>& devices,
                                        RegistryLayout layout);

}  // namespace tarvexsim
