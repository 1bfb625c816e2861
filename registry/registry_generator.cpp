// SPDX-License-Identifier: MIT
#include "registry_generator.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "format.h"
#include "tarvex_card.h"

namespace tarvexreg {
namespace {

// Builds the registry that Windows would keep for a list of PCI devices, in the shape of the
// chosen Windows generation. The devices are sorted by address and given a description, then each
// is written either as one NT key under Enum\PCI or as a Windows 9x pair, a dynamic entry that
// names a hardware key. Both paths share the helpers that encode values and pick the setup class.
constexpr const char* kCardName = "TARVEX PCI Express Digital I/O Card";

// Device setup classes by PCI class (base class, subclass).
const char* ClassGuid(uint32_t classCode, uint16_t vendorId) {
    // The vendor test comes first, so these cards get their own setup class whatever class code
    // they report.
    if (vendorId == TARVEX_VENDOR_ID) return "{7A1C3E52-0B4D-4E8F-9C61-534E494F0101}";
    // The shift drops the programming interface: 0x0C0330 becomes 0x0C03, and a second shift
    // leaves the base class 0x0C for the switch.
    const uint32_t cls = classCode >> 8;
    // These subclasses must be tested before the switch, which would put USB under System and the
    // disk controllers under SCSIAdapter.
    if (cls == 0x0C03) return "{36FC9E60-C465-11CF-8056-444553540000}";                   // USB
    if (cls == 0x0101 || cls == 0x0106) return "{4D36E96A-E325-11CE-BFC1-08002BE10318}";  // HDC
    switch (cls >> 8) {
        case 0x01:
            return "{4D36E97B-E325-11CE-BFC1-08002BE10318}";  // SCSIAdapter
        case 0x02:
            return "{4D36E972-E325-11CE-BFC1-08002BE10318}";  // Net
        case 0x03:
            return "{4D36E968-E325-11CE-BFC1-08002BE10318}";  // Display
        case 0x04:
            return "{4D36E96C-E325-11CE-BFC1-08002BE10318}";  // MEDIA
        case 0x06:
        case 0x08:
        case 0x0C:
            return "{4D36E97D-E325-11CE-BFC1-08002BE10318}";  // System
        default:
            return "{4D36E97E-E325-11CE-BFC1-08002BE10318}";  // other devices
    }
}

void SetText(RegistryKey& key, const char16_t* name, const std::string& utf8) {
    key.SetValue({name, TARVEX_REG_SZ, TextData(Utf16(utf8))});
}

void SetDword(RegistryKey& key, const char16_t* name, uint32_t v) {
    // DWORD data is stored lowest byte first whatever the host's byte order: 0x12345678 becomes 78
    // 56 34 12.
    key.SetValue({name,
                  TARVEX_REG_DWORD,
                  {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}});
}

void AddNt(Registry& registry, const RegistryDevice& d, const std::string& description,
           RegistryLayout layout) {
    const bool nt6 = layout == RegistryLayout::Nt6;
    // Vista and later list this one device under a subsystem of their own.
    const std::string subsys = nt6 && d.vendorId == 0x104C && d.deviceId == 0x8231
                                   ? "12345678"
                                   : tarvexmsg::Format("%04X%04X", d.subSystemId, d.subVendorId);
    const std::string deviceKey = tarvexmsg::Format(
        "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_%04X&DEV_%04X&SUBSYS_%s&REV_%02X", d.vendorId,
        d.deviceId, subsys.c_str(), d.revision);
    const unsigned devfn = d.device * 8u + d.function;
    // The middle field differs by bus and the last by device and function, so identical cards get
    // separate instances. Bus 2, device 3, function 2 under Nt6 gives 4&1D5C5A22&0&1A.
    const std::string instance =
        tarvexmsg::Format("%u&%08X&0&%02X", nt6 ? 4u : 3u, 0x1D5C3A00u + d.bus * 0x1011u, devfn);
    RegistryKey& key = Registry::Create(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE),
                                        Utf16(deviceKey + "\\" + instance));
    if (nt6) {
        // Both branches end in the plain description after the semicolon. Only the second goes
        // through Format, so only there is a literal percent sign doubled.
        SetText(key, u"DeviceDesc",
                d.vendorId == TARVEX_VENDOR_ID
                    ? "@oem3.inf,%tarvex.devicedesc%;" + description
                    : tarvexmsg::Format("@machine.inf,%%pci\\ven_%04x&dev_%04x.devicedesc%%;",
                                        d.vendorId, d.deviceId) +
                          description);
        SetText(key, u"LocationInformation",
                tarvexmsg::Format(
                    "@System32\\drivers\\pci.sys,#65536;PCI bus %%1, device %%2, function "
                    "%%3;(%u,%u,%u)",
                    d.bus, d.device, d.function));
    } else {
        SetText(key, u"DeviceDesc", description);
        SetText(
            key, u"LocationInformation",
            tarvexmsg::Format("PCI bus %u, device %u, function %u", d.bus, d.device, d.function));
    }
    SetText(key, u"ClassGUID", ClassGuid(d.classCode, d.vendorId));
    key.Child(u"Control");  // the device is present
}

void AddWin9x(Registry& registry, const RegistryDevice& d, const std::string& description,
              size_t index) {
    // This path is used twice, as the HardWareKey text and below Enum in HKEY_LOCAL_MACHINE. The
    // two must match for a reader to get from the dynamic entry to the description.
    const std::string hardwareKey = tarvexmsg::Format(
        "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\BUS_%02X&DEV_%02X&FUNC_%02X", d.vendorId,
        d.deviceId, d.subSystemId, d.subVendorId, d.revision, d.bus, d.device, d.function);
    // The index keeps the entries apart: device 0 gets C1000000 and device 2 gets C1000020.
    RegistryKey& entry = Registry::Create(
        *registry.Root(TARVEX_HKEY_DYN_DATA),
        Utf16(tarvexmsg::Format("Config Manager\\Enum\\%08X",
                                0xC1000000u + 0x10u * static_cast<unsigned>(index))));
    SetText(entry, u"HardWareKey", hardwareKey);
    SetDword(entry, u"Problem", 0);
    RegistryKey& key =
        Registry::Create(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), Utf16("Enum\\" + hardwareKey));
    SetText(key, u"DeviceDesc", description);
    SetText(key, u"ClassGUID", ClassGuid(d.classCode, d.vendorId));
}

}  // namespace

// Only the major version counts: 4 gives Win9x, and 6 or 10 gives Nt6.
RegistryLayout LayoutForVersion(uint32_t major) {
    return major < 5    ? RegistryLayout::Win9x
           : major == 5 ? RegistryLayout::Nt5
                        : RegistryLayout::Nt6;
}

std::string DeviceDescription(const PciIds& ids, uint16_t vendorId, uint16_t deviceId) {
    // The built-in name wins over whatever the id list holds for the same card.
    if (TarvexIsCard(vendorId, deviceId)) return kCardName;
    return ids.Name(vendorId, deviceId);
}

Registry GenerateRegistry(const std::vector<RegistryDevice>& devices, RegistryLayout layout,
                          const std::string& pciIds) {
    // Being a set, this holds one key for several devices with the same vendor and device ids.
    std::set<PciIds::DeviceKey> wanted;
    for (const RegistryDevice& d : devices) wanted.insert(PciIds::Key(d.vendorId, d.deviceId));
    const PciIds ids = PciIds::Load(pciIds, wanted);
    std::vector<RegistryDevice> sorted = devices;
    // std::tie compares bus first, then device, then function, so 0:31:0 comes before 1:0:0. The
    // Win9x entry numbers follow this order and so do not depend on how the caller listed devices
    // at different addresses.
    std::sort(sorted.begin(), sorted.end(), [](const RegistryDevice& a, const RegistryDevice& b) {
        return std::tie(a.bus, a.device, a.function) < std::tie(b.bus, b.device, b.function);
    });
    Registry registry;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const RegistryDevice& d = sorted[i];
        const std::string description = DeviceDescription(ids, d.vendorId, d.deviceId);
        if (layout == RegistryLayout::Win9x)
            AddWin9x(registry, d, description, i);
        else
            AddNt(registry, d, description, layout);
    }
    return registry;
}

}  // namespace tarvexreg
