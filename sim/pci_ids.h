// Names of PCI vendors and devices from the PCI ID database (pci.ids), as lspci
// prints them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sim_api.h"

namespace tarvexsim {

class TARVEXSIM_API PciIds {
public:
    // Reads the database at `path`; an empty database when it cannot be read.
    static PciIds Load(const std::string& path);
    // The database TARVEX_PCI_IDS names, else the first of /usr/share/misc/pci.ids
    // and /usr/share/hwdata/pci.ids.
    static PciIds LoadDefault();

    // "Vendor Device", "Vendor Device dddd" or "Device vvvv:dddd", as lspci names a
    // function.
    std::string Name(uint16_t vendorId, uint16_t deviceId) const;

private:
    std::map<uint16_t, std::string> vendors_;
    std::map<uint32_t, std::string> devices_;  // vendor << 16 | device
};

}  // namespace tarvexsim
