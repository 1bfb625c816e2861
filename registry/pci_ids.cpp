// SPDX-License-Identifier: MIT
#include "pci_ids.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "opened_file.h"

namespace tarvexreg {
namespace {

bool Hex4(std::string_view line, size_t at, uint16_t& value) {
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
std::string NameAt(std::string_view line, size_t at) {
    size_t start = at;
    while (start < line.size() && line[start] == ' ') ++start;
    return std::string(line.substr(start));
}

// pci.ids is about 1.4 MB; a file many times larger is not a PCI ID database.
constexpr uint64_t kMostPciIdsBytes = 16u << 20;

// Each whole line of the file to `line`, until it returns false: read a block at a
// time, not mapped, so that a file cut short while it is read ends the lines there,
// never with a signal. A last line without its newline may have been cut short: it
// is not given.
template <typename Line>
void ForEachLine(const tarvexfile::OpenedFile& file, Line line) {
    std::vector<char> block(64u << 10);
    std::string cut;  // the start of a line the last block ended in
    for (uint64_t offset = 0; offset < kMostPciIdsBytes;) {
        const int64_t n = file.ReadAt(block.data(), block.size(), offset);
        if (n <= 0) return;
        offset += static_cast<uint64_t>(n);
        const std::string_view text(block.data(), static_cast<size_t>(n));
        size_t at = 0;
        for (size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1) {
            const std::string_view part = text.substr(at, end - at);
            if (cut.empty()) {
                if (!line(part)) return;
            } else {
                cut += part;
                if (!line(std::string_view(cut))) return;
                cut.clear();
            }
        }
        cut += text.substr(at);
    }
}

}  // namespace

PciIds PciIds::Load(const std::string& path, const std::set<DeviceKey>& wanted) {
    PciIds ids;
    if (wanted.empty()) return ids;
    std::unique_ptr<tarvexfile::OpenedFile> file;
    for (const std::string& candidate :
         path.empty()
             ? std::vector<std::string>{"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}
             : std::vector<std::string>{path}) {
        file = std::make_unique<tarvexfile::OpenedFile>(candidate);
        if (file->isOpen() && file->size() > 0) break;
    }
    if (!file->isOpen() || file->size() > kMostPciIdsBytes) return ids;
    std::set<uint16_t> vendors;
    for (const DeviceKey key : wanted) vendors.insert(static_cast<uint16_t>(key >> 16));

    // Vendor lines start at the margin, their devices one tab in; the class list
    // that ends the vendors starts with "C ".
    uint16_t vendor = 0;
    bool inWanted = false;
    ForEachLine(*file, [&](std::string_view line) {
        if (line.empty() || line[0] == '#') return true;
        if (line[0] == 'C' && line.size() > 1 && line[1] == ' ') return false;
        uint16_t id;
        if (line[0] != '\t') {
            inWanted = Hex4(line, 0, id) && vendors.count(id) != 0;
            if (inWanted) {
                vendor = id;
                ids.vendors_[vendor] = NameAt(line, 4);
            }
        } else if (inWanted && line.size() > 1 && line[1] != '\t' && Hex4(line, 1, id) &&
                   wanted.count(Key(vendor, id)) != 0) {
            ids.devices_[Key(vendor, id)] = NameAt(line, 5);
        }
        return true;
    });
    return ids;
}

std::string PciIds::Name(uint16_t vendorId, uint16_t deviceId) const {
    char text[32];
    const auto vendor = vendors_.find(vendorId);
    if (vendor == vendors_.end()) {
        std::snprintf(text, sizeof text, "Device %04x:%04x", vendorId, deviceId);
        return text;
    }
    const auto device = devices_.find(Key(vendorId, deviceId));
    if (device != devices_.end()) return vendor->second + " " + device->second;
    std::snprintf(text, sizeof text, " Device %04x", deviceId);
    return vendor->second + text;
}

}  // namespace tarvexreg
