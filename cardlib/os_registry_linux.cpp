// The registry service over an in-memory registry: the simulated machine's, or, on
// real Linux, one generated from the PCI functions in sysfs, with names from the PCI
// ID database, laid out as the reported version of Windows lists devices.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "os_services.h"
#include "registry_generator.h"
#include "simulator.h"

namespace {

using tarvexsim::Registry;
using tarvexsim::RegistryKey;

// Lists the PCI functions of domain 0 from sysfs, as input for the registry generator. A missing
// directory gives an empty list, not an error.
std::vector<tarvexsim::RegistryDevice> SysfsDevices() {
    const char* rootSetting = std::getenv("ZYNDRVX_ROOT");
    // Trailing slashes are trimmed before the path is joined: "/" becomes "" and gives
    // "/sys/bus/pci/devices", and "/tmp/m/" gives "/tmp/m/sys/bus/pci/devices".
    std::string root = rootSetting != nullptr && *rootSetting != '\0' ? rootSetting : "/";
    while (!root.empty() && root.back() == '/') root.pop_back();
    const std::string dir = root + "/sys/bus/pci/devices";
    const tarvexsim::PciIds ids = tarvexsim::PciIds::LoadDefault();

    std::vector<tarvexsim::RegistryDevice> devices;
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return devices;
    while (const dirent* entry = ::readdir(listing)) {
        unsigned domain, bus, device, function;
        char end;
        // The final %c catches trailing text: "0000:03:00.1" converts exactly four fields, while
        // anything after the function digit makes five and the entry is skipped, as are "." and
        // "..".
        if (std::sscanf(entry->d_name, "%4x:%2x:%2x.%1x%c", &domain, &bus, &device, &function, &end) !=
                4 ||
            domain != 0)
            continue;
        // The first 64 bytes, which the kernel shows to every user.
        uint8_t c[64] = {};
        std::ifstream(dir + "/" + entry->d_name + "/config", std::ios::binary)
            .read(reinterpret_cast<char*>(c), sizeof c);
        tarvexsim::RegistryDevice d;
        d.bus = static_cast<uint8_t>(bus);
        d.device = static_cast<uint8_t>(device);
        d.function = static_cast<uint8_t>(function);
        // Configuration space is little-endian, so bytes 34 12 give 0x1234 on any host.
        d.vendorId = static_cast<uint16_t>(c[0] | c[1] << 8);
        d.deviceId = static_cast<uint16_t>(c[2] | c[3] << 8);
        d.revision = c[8];
        // The class code is the three bytes above the revision, with the base class highest: 00 00
        // 02 gives 0x020000.
        d.classCode = static_cast<uint32_t>(c[9] | c[10] << 8 | c[11] << 16);
        d.subVendorId = static_cast<uint16_t>(c[0x2C] | c[0x2D] << 8);
        d.subSystemId = static_cast<uint16_t>(c[0x2E] | c[0x2F] << 8);
        d.description = tarvexsim::DeviceDescription(ids, d.vendorId, d.deviceId);
        devices.push_back(std::move(d));
    }
    ::closedir(listing);
    return devices;
}

// Set through OsRegUseRegistry and not owned here; null selects the machine's own registry.
const Registry* s_chosen = nullptr;

// Built at the first registry call of the process and kept.
const Registry& MachineRegistry() {
    // The initializer runs once, so a later change to TARVEX_SIM or to the devices has no effect
    // in this process.
    static const Registry& registry = []() -> const Registry& {
        const char* sim = std::getenv("TARVEX_SIM");
        if (sim != nullptr && *sim != '\0') {
            std::string error;
            // When the simulated machine fails to load, the registry is empty; it does not fall
            // back to the real machine's devices.
            if (const tarvexsim::Machine* m = tarvexsim::Machine::Load(sim, error)) return m->registry();
            static const Registry empty;
            return empty;
        }
        OsVersionInfo info{};
        info.dwOSVersionInfoSize = sizeof info;
        OsGetVersion(info);
        static const Registry generated =
            tarvexsim::GenerateRegistry(SysfsDevices(), tarvexsim::LayoutForVersion(info.dwMajorVersion));
        return generated;
    }();
    return registry;
}

// The choice is looked up at each open, so a switch affects keys opened afterwards; keys already
// open still point into the earlier registry.
const Registry& TheRegistry() { return s_chosen != nullptr ? *s_chosen : MachineRegistry(); }

// A key handle is simply a pointer to a node that the registry owns, so it is valid only as long
// as that registry.
const RegistryKey* KeyOf(OsRegKey key) { return static_cast<const RegistryKey*>(key); }

// Capacity counts UTF-16 units including the terminator: a name of 4 units needs 5. A name that
// does not fit is refused whole, not cut.
bool CopyName(const std::u16string& name, char16_t* out, uint32_t capacity) {
    if (out == nullptr || name.size() + 1 > capacity) return false;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = u'\0';
    return true;
}

}  // namespace

// Only read access is granted, and `key` is set on success alone.
bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key) {
    if (access != kKeyRead || path == nullptr) return false;
    const RegistryKey* top = TheRegistry().Root(root);
    if (top == nullptr) return false;
    const RegistryKey* found = Registry::Find(*top, path);
    if (found == nullptr) return false;
    key = found;
    return true;
}

// False means the end of the subkeys, a null key or a name too long for the buffer; the caller
// cannot tell which.
bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity) {
    const RegistryKey* child = key != nullptr ? KeyOf(key)->ChildAt(index) : nullptr;
    return child != nullptr && CopyName(child->name(), name, capacity);
}

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count) {
    if (key == nullptr) return false;
    count = static_cast<uint32_t>(KeyOf(key)->values().size());
    return true;
}

// `dataSize` is the buffer's size on entry and the value's size on success. On failure it is
// unchanged: a 10-byte value offered 8 bytes returns false and leaves 8, though the name may
// already have been written.
bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    if (key == nullptr || index >= KeyOf(key)->values().size()) return false;
    const tarvexsim::RegistryValue& v = KeyOf(key)->values()[index];
    if (!CopyName(v.name, name, nameCapacity) || data == nullptr || v.data.size() > dataSize)
        return false;
    type = v.type;
    std::copy(v.data.begin(), v.data.end(), data);
    dataSize = static_cast<uint32_t>(v.data.size());
    return true;
}

// Nothing to release, since opening a key allocates nothing.
void OsRegCloseKey(OsRegKey) {}

void OsRegUseRegistry(const tarvexsim::Registry* registry) { s_chosen = registry; }
