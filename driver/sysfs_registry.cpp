// SPDX-License-Identifier: MIT
#include "sysfs_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "sysfs_files.h"

namespace zyndrvx {
namespace {

// An attribute such as "0x1af4\n"; none when it cannot be read whole.
std::optional<uint32_t> Attribute(const std::string& dir, const char* name) {
    const std::optional<std::string> text = ReadRegular(dir + "/" + name, 32);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit, so only a newline or the end of
    // the text may follow. "0x1af4\n" gives 0x1AF4 with `end` on the newline; "0x1af4 x" stops at
    // the space and gives none. The range check matters where unsigned long has 64 bits, as the
    // cast below would cut the value.
    if (end == text->c_str() || (*end != '\n' && *end != '\0') || value > 0xFFFFFFFFul)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

// Turns each directory entry that names a function into a RegistryDevice and hands the list to
// GenerateRegistry. A folder that cannot be opened gives an empty list, not an error.
tarvexreg::Registry SysfsRegistry(const std::string& devicesDir, tarvexreg::RegistryLayout layout,
                                  const std::string& pciIds) {
    std::vector<tarvexreg::RegistryDevice> devices;
    if (DIR* listing = ::opendir(devicesDir.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            unsigned domain, bus, device, function;
            char end;
            // The trailing %c has to fail: a result of 4 means that nothing follows the function
            // digit, while 5 means a longer name. "0000:00:1f.3" gives bus 0, device 31, function
            // 3; "." and ".." match no field. The widths alone would let through device ff or
            // function f, hence the range checks.
            if (std::sscanf(entry->d_name, "%4x:%2x:%2x.%1x%c", &domain, &bus, &device, &function,
                            &end) != 4 ||
                domain != 0 || bus > 0xFF || device > 31 || function > 7)
                continue;
            const std::string dir = devicesDir + "/" + entry->d_name;
            const auto vendor = Attribute(dir, "vendor");
            const auto id = Attribute(dir, "device");
            const auto subVendor = Attribute(dir, "subsystem_vendor");
            const auto subSystem = Attribute(dir, "subsystem_device");
            const auto revision = Attribute(dir, "revision");
            const auto classCode = Attribute(dir, "class");
            // One missing attribute drops the whole function, so no entry is made with a guessed
            // ID.
            if (!vendor || !id || !subVendor || !subSystem || !revision || !classCode) continue;
            tarvexreg::RegistryDevice d;
            d.bus = static_cast<uint8_t>(bus);
            d.device = static_cast<uint8_t>(device);
            d.function = static_cast<uint8_t>(function);
            d.vendorId = static_cast<uint16_t>(*vendor);
            d.deviceId = static_cast<uint16_t>(*id);
            d.subVendorId = static_cast<uint16_t>(*subVendor);
            d.subSystemId = static_cast<uint16_t>(*subSystem);
            d.revision = static_cast<uint8_t>(*revision);
            // A class code is 24 bits: base class, subclass and programming interface.
            d.classCode = *classCode & 0xFFFFFF;
            devices.push_back(d);
        }
        ::closedir(listing);
    }
    return tarvexreg::GenerateRegistry(devices, layout, pciIds);
}

}  // namespace zyndrvx
