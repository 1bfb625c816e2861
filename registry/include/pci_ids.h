// SPDX-License-Identifier: MIT
// Names of PCI vendors and devices from the PCI ID database (pci.ids), as lspci
// prints them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace tarvexreg {

class PciIds {
  public:
    // vendor << 16 | device
    using DeviceKey = uint32_t;
    static DeviceKey Key(uint16_t vendorId, uint16_t deviceId) {
        return uint32_t{vendorId} << 16 | deviceId;
    }

    // The names of the devices in `wanted` and of their vendors, from the database
    // at `path` (one pass over it, keeping nothing else); where `path` is empty, the
    // first of /usr/share/misc/pci.ids and /usr/share/hwdata/pci.ids. No names when
    // it cannot be read or holds more than 16 MiB; the names before the cut when it is
    // cut short while it is read.
    static PciIds Load(const std::string& path, const std::set<DeviceKey>& wanted);

    // "Vendor Device", "Vendor Device dddd" or "Device vvvv:dddd", as lspci names a
    // function.
    std::string Name(uint16_t vendorId, uint16_t deviceId) const;

  private:
    std::map<uint16_t, std::string> vendors_;
    std::map<DeviceKey, std::string> devices_;
};

}  // namespace tarvexreg
