// SPDX-License-Identifier: MIT
#include "sysfs_header.h"

#include <cerrno>
#include <cstdlib>

#include "sysfs_files.h"

namespace zyndrvx {
namespace {

constexpr uint32_t kClassPciBridge = 0x0604;
constexpr uint32_t kClassCardBusBridge = 0x0607;

// An attribute's number ("0x8086\n", "11\n"), if it reads as one no larger than `most`.
std::optional<uint32_t> Attribute(const std::string& functionDir, const char* name, uint32_t most) {
    const std::optional<std::string> text = ReadRegular(functionDir + "/" + name, 32);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text->c_str(), &end, 0);
    if (errno != 0 || end == text->c_str() || (*end != '\n' && *end != '\0') || value > most)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

void Put(AttributeHeader& header, unsigned offset, uint32_t value) {
    header.dwords[offset / 4] = value;
    header.known |= 1u << (offset / 4);
}

}  // namespace

std::optional<AttributeHeader> HeaderFromAttributes(const std::string& functionDir, uint8_t bus,
                                                    bool multiFunction) {
    const std::optional<uint32_t> vendor = Attribute(functionDir, "vendor", 0xFFFF);
    const std::optional<uint32_t> device = Attribute(functionDir, "device", 0xFFFF);
    if (!vendor || !device) return std::nullopt;
    AttributeHeader header;
    Put(header, PCICFG_VENDOR_ID, *device << 16 | *vendor);

    const std::optional<uint32_t> classCode = Attribute(functionDir, "class", 0xFFFFFF);
    const std::optional<uint32_t> revision = Attribute(functionDir, "revision", 0xFF);
    if (classCode && revision) Put(header, PCICFG_REVISION, *classCode << 8 | *revision);

    // No attribute holds the header type; the kernel lays a function out by its class.
    if (!classCode) return header;
    unsigned layout = PCICFG_HEADER_TYPE_DEVICE;
    if (*classCode >> 8 == kClassPciBridge) layout = PCICFG_HEADER_TYPE_BRIDGE;
    if (*classCode >> 8 == kClassCardBusBridge) layout = PCICFG_HEADER_TYPE_CARDBUS;
    const uint32_t headerType = layout | (multiFunction ? PCICFG_HEADER_MULTIFUNCTION : 0);
    Put(header, PCICFG_CACHE_LINE_SIZE, headerType << 16);

    if (layout == PCICFG_HEADER_TYPE_DEVICE) {
        const std::optional<uint32_t> subVendor =
            Attribute(functionDir, "subsystem_vendor", 0xFFFF);
        const std::optional<uint32_t> subDevice =
            Attribute(functionDir, "subsystem_device", 0xFFFF);
        if (subVendor && subDevice)
            Put(header, PCICFG_SUBSYSTEM_VENDOR_ID, *subDevice << 16 | *subVendor);
        // The kernel's IRQ stands for the interrupt line; a function without one has
        // no interrupt pin either.
        if (const std::optional<uint32_t> irq = Attribute(functionDir, "irq", 0xFF))
            Put(header, PCICFG_INTERRUPT_LINE, (*irq != 0 ? 1u << 8 : 0) | *irq);
    } else if (layout == PCICFG_HEADER_TYPE_BRIDGE) {
        const std::optional<uint32_t> secondary =
            Attribute(functionDir, "secondary_bus_number", 0xFF);
        const std::optional<uint32_t> subordinate =
            Attribute(functionDir, "subordinate_bus_number", 0xFF);
        if (secondary && subordinate)
            Put(header, PCICFG_PRIMARY_BUS, *subordinate << 16 | *secondary << 8 | bus);
    }
    return header;
}

}  // namespace zyndrvx
