/*
 * Turns the pci.ids text into two lookup tables and builds function names from them. One pass
 * remembers the vendor last seen, as a device line holds just its own ID and belongs to the vendor
 * line above it. A lookup falls back from device name to vendor name to bare numbers, so an empty
 * database still gives a name.
 */
#include "pci_ids.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tarvexsim {
namespace {

// Takes lowercase hex digits only; on false, `value` may hold the digits read so far.
bool Hex4(const std::string& line, size_t at, uint16_t& value) {
    if (line.size() < at + 4) return false;
    value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = line[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        value = static_cast<uint16_t>(value << 4 | d);
    }
    return true;
}

// The name after the ID and its two spaces.
std::string NameAt(const std::string& line, size_t at) {
    size_t start = at;
    while (start < line.size() && line[start] == ' ') ++start;
    return line.substr(start);
}

}  // namespace

PciIds PciIds::Load(const std::string& path) {
    PciIds ids;
    std::ifstream in(path);
    std::string line;
    uint16_t vendor = 0;
    bool inVendor = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'C' && line.size() > 1 && line[1] == ' ') break;  // the class list follows
        uint16_t id;
        if (line[0] != '\t') {
            // A top-level line without an ID ends the vendor, so that device lines below it are
            // not filed under the previous one.
            inVendor = Hex4(line, 0, id);
            if (inVendor) {
                vendor = id;
                ids.vendors_[vendor] = NameAt(line, 4);
            }
        } else if (inVendor && line.size() > 1 && line[1] != '\t' && Hex4(line, 1, id)) {
            // Vendor 10ee and device 7021 give the key 0x10ee7021.
            ids.devices_[uint32_t{vendor} << 16 | id] = NameAt(line, 5);
        }
    }
    return ids;
}

PciIds PciIds::LoadDefault() {
    // A path set here is final: if it cannot be read, the system's files are not tried.
    if (const char* chosen = std::getenv("TARVEX_PCI_IDS")) return Load(chosen);
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"})
        if (std::ifstream(path)) return Load(path);
    return PciIds();
}

std::string PciIds::Name(uint16_t vendorId, uint16_t deviceId) const {
    char text[32];
    const auto vendor = vendors_.find(vendorId);
    if (vendor == vendors_.end()) {
        std::snprintf(text, sizeof text, "Device %04x:%04x", vendorId, deviceId);
        return text;
    }
    const auto device = devices_.find(uint32_t{vendorId} << 16 | deviceId);
    if (device != devices_.end()) return vendor->second + " " + device->second;
    std::snprintf(text, sizeof text, " Device %04x", deviceId);
    return vendor->second + text;
}

}  // namespace tarvexsim
