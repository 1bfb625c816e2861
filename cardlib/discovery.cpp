// SPDX-License-Identifier: MIT
#include "discovery.h"

#include <algorithm>
#include <new>
#include <string>

#include "driver_extras.h"
#include "library_state.h"
#include "os_services.h"
#include "pci_config.h"
#include "pci_config_space.h"
#include "zyndrvx.h"

using ortex::g_state;

namespace {

// Base class and subclass only, so these compare with classCode >> 8, which drops the programming
// interface.
constexpr uint32_t kClassPciBridge = 0x0604;
constexpr uint32_t kClassCardBusBridge = 0x0607;

// Bridges whose secondary bus is not a separate PCI bus; they are not followed.
bool IsSkippedBridge(const DeviceRecord& d) {
    struct Ids {
        uint16_t vendor, device;
    };
    static constexpr Ids kSkipped[] = {
        {0x1166, 0x0008}, {0x1166, 0x0009}, {0x1166, 0x0011},
        {0x0E11, 0x6010}, {0x8086, 0x84CB}, {0x8086, 0x84CA},
    };
    for (const Ids& ids : kSkipped)
        if (d.vendorId == ids.vendor && d.deviceId == ids.device) return true;
    return false;
}

// The vendor ID is the low half of the dword: 0x0000FFFF is vendor 0xFFFF with device 0, and
// 0xFFFF0000 is the reverse.
bool IsAbsentId(uint32_t id) {
    return id == 0xFFFFFFFF || id == 0x00000000 || id == 0x0000FFFF || id == 0xFFFF0000;
}

uint32_t ReadDword(uint8_t bus, uint8_t devfn, uint8_t offset) {
    uint32_t v;
    CfgReadDword(bus, devfn, offset, &v);
    return v;
}

uint8_t ReadByte(uint8_t bus, uint8_t devfn, uint8_t offset) {
    uint8_t v;
    CfgReadByte(bus, devfn, offset, &v);
    return v;
}

uint8_t BarOffset(int k) {
    return static_cast<uint8_t>(PCICFG_BAR0 + PCICFG_BAR_STRIDE * static_cast<unsigned>(k));
}

// Links r into two lists, the global one through next and the bus's own through nextOnBus, both in
// scan order. The lists hold a plain pointer, so the caller must have released its ownership.
void Append(BusRecord& b, DeviceRecord* r) {
    DeviceList& list = g_state.deviceList;
    if (list.tail != nullptr)
        list.tail->next = r;
    else
        list.head = r;
    list.tail = r;

    // A bus keeps no tail pointer, so its end is found by walking.
    DeviceRecord** link = &b.firstDevice;
    while (*link != nullptr) link = &(*link)->nextOnBus;
    *link = r;
}

// Reads one function into a new record; null when it is absent, out of memory, or its
// header type does not fit its class.
std::unique_ptr<DeviceRecord> ReadFunction(BusRecord& b, uint8_t devfn, uint8_t header) {
    uint32_t id;
    if (CfgReadDword(b.number, devfn, PCICFG_VENDOR_ID, &id) != 0 || IsAbsentId(id)) return nullptr;

    std::unique_ptr<DeviceRecord> r(new (std::nothrow) DeviceRecord{});
    if (!r) return nullptr;
    r->bus = &b;
    r->devfn = devfn;
    r->vendorId = static_cast<uint16_t>(id);
    r->deviceId = static_cast<uint16_t>(id >> 16);

    const uint32_t sub = ReadDword(b.number, devfn, PCICFG_SUBSYSTEM_VENDOR_ID);
    r->subVendorId = static_cast<uint16_t>(sub);
    r->subSystemId = static_cast<uint16_t>(sub >> 16);

    r->config.reset(new (std::nothrow) uint8_t[256]{});
    if (!r->config) return nullptr;
    for (unsigned offset = 0; offset < g_state.configBytes; offset += 4) {
        uint32_t word;
        if (CfgReadDword(b.number, devfn, static_cast<uint8_t>(offset), &word) != 0) {
            // A header that can be read only in part (on Linux: a config file this
            // user may not read, whose IDs the driver layer takes from what the kernel
            // shows everyone) is copied as far as it goes, and the record says why.
            if (offset >= PCICFG_HEADER_SIZE) break;
            // A driver layer that gives no reasons still must not have the card mapped.
            if (r->headerError.empty()) {
                const char* why = DriverLastError();
                r->headerError = *why != '\0' ? why : "a read of its configuration header failed";
            }
            continue;
        }
        r->configWords[offset / 4] = word;
        for (unsigned i = 0; i < 4; ++i)
            r->config[offset + i] = static_cast<uint8_t>(word >> (8 * i));
    }

    // Bus mastering only as the Command register says it, not from a failed read.
    uint8_t command;
    if (CfgReadByte(b.number, devfn, PCICFG_COMMAND, &command) == 0)
        r->flags = (command & PCICFG_COMMAND_MASTER) != 0 ? 1 : 0;
    r->classCode =
        ReadDword(b.number, devfn, PCICFG_REVISION) >> 8;  // the class above the revision
    const uint32_t cls = r->classCode >> 8;
    r->headerType = header;

    switch (header & PCICFG_HEADER_LAYOUT_MASK) {
        case PCICFG_HEADER_TYPE_DEVICE: {
            if (cls == kClassPciBridge) return nullptr;
            r->irqLine = ReadByte(b.number, devfn, PCICFG_INTERRUPT_PIN) != 0
                             ? ReadByte(b.number, devfn, PCICFG_INTERRUPT_LINE)
                             : 0;
            ReadBars(*r, PCICFG_BAR_COUNT);
            const uint32_t rom = ReadDword(b.number, devfn, PCICFG_ROM);
            r->romBase = rom == 0xFFFFFFFF ? 0 : rom;
            break;
        }
        case PCICFG_HEADER_TYPE_BRIDGE: {
            if (cls != kClassPciBridge) return nullptr;
            ReadBars(*r, PCICFG_BRIDGE_BAR_COUNT);
            const uint32_t rom = ReadDword(b.number, devfn, PCICFG_BRIDGE_ROM);
            r->romBase = rom == 0xFFFFFFFF ? 0 : rom;
            break;
        }
        case PCICFG_HEADER_TYPE_CARDBUS:
            if (cls != kClassCardBusBridge) return nullptr;
            ReadBars(*r, PCICFG_CARDBUS_BAR_COUNT);
            break;
        default:
            return nullptr;
    }
    return r;
}

// Platforms with several host bridges have root buses besides bus 0. After bus 0's
// tree, each is scanned as a tree of its own, in bus order, so that the cards on
// bus 0 keep their places in device order; the roots follow bus 0 as its siblings.
void ScanOtherRootBuses() {
    uint8_t roots[256];
    const uint32_t count = std::min<uint32_t>(DriverRootBuses(roots, 256), 256);
    BusRecord* last = &g_state.rootBus;
    for (uint32_t i = 0; i < count; ++i) {
        if (g_state.busScanned.test(roots[i])) continue;
        auto* root = new (std::nothrow) BusRecord{};
        if (root == nullptr) continue;
        root->number = root->primary = root->secondary = roots[i];
        root->subordinate = static_cast<uint8_t>(ScanBus(*root));
        last->nextSibling = root;
        last = root;
    }
}

}  // namespace

int32_t OsKindFromVersion(uint32_t major, uint32_t minor, int32_t previous) {
    // Version 4.10 keeps previous, 4.90 gives 1, 5.1 gives 3 and 6.0 gives 4.
    if (major < 5) return minor <= 89 ? previous : 1;
    if (major == 5) return 3;
    return 4;
}

void DetectOsKind() {
    OsVersionInfo info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!OsGetVersion(info)) return;
    g_state.osKind = OsKindFromVersion(info.dwMajorVersion, info.dwMinorVersion, g_state.osKind);
}

void ReadBars(DeviceRecord& r, int count) {
    const uint8_t bus = r.bus->number;
    const uint8_t devfn = static_cast<uint8_t>(r.devfn);
    for (int k = 0; k < count; ++k) {
        const uint32_t v = ReadDword(bus, devfn, BarOffset(k));
        // All ones is no usable value; the entry keeps the 0 the record was created with.
        if (v == 0xFFFFFFFF) continue;
        r.bar[k] = v;
        if ((v & (PCICFG_BAR_IO | PCICFG_BAR_TYPE_MASK)) == PCICFG_BAR_TYPE_64) {
            // A 64-bit memory BAR: a window above 4 GiB cannot be reached, so it is
            // recorded as 0. The upper half's own entry stays 0.
            ++k;
            if (ReadDword(bus, devfn, BarOffset(k)) != 0) r.bar[k - 1] = 0;
        }
    }
}

int ScanBus(BusRecord& b) {
    // Marked before any recursion, so a bridge below that names this bus again cannot make the
    // scan loop.
    g_state.busScanned.set(b.number);
    int highest = b.secondary;
    bool multi = false;

    for (unsigned devfn = 0; devfn < 255; ++devfn) {
        const bool functionZero = devfn % 8 == 0;
        // devfn is device * 8 + function. Functions 1 to 7 are probed only while multi is set,
        // which function 0 decides from its header type.
        if (!functionZero && !multi) continue;
        uint8_t header;
        if (CfgReadByte(b.number, static_cast<uint8_t>(devfn), PCICFG_HEADER_TYPE, &header) != 0)
            continue;
        if (functionZero) multi = (header & PCICFG_HEADER_MULTIFUNCTION) != 0;
        std::unique_ptr<DeviceRecord> r = ReadFunction(b, static_cast<uint8_t>(devfn), header);
        if (r) Append(b, r.release());
    }

    // Bridges are followed only after the whole bus is read, so this bus's functions precede those
    // behind its bridges in the global list, and so in device order.
    for (DeviceRecord* d = b.firstDevice; d != nullptr; d = d->nextOnBus) {
        if (d->classCode >> 8 != kClassPciBridge || IsSkippedBridge(*d)) continue;
        auto* child = new (std::nothrow) BusRecord{};
        if (child == nullptr) continue;
        // Pushed at the front, so the children end up in reverse order of discovery.
        child->nextSibling = b.firstChild;
        b.firstChild = child;
        child->bridge = d;
        child->parent = &b;

        highest = highest + 1;
        // A provisional number, one above the highest seen so far: with highest 2 the child starts
        // as bus 3. Numbers from the firmware replace it below.
        child->number = child->secondary = static_cast<uint8_t>(highest);
        child->primary = b.secondary;
        child->subordinate = 0xFF;

        // The primary, secondary and subordinate bus numbers, one byte each from the low end.
        const uint32_t numbers =
            ReadDword(b.number, static_cast<uint8_t>(d->devfn), PCICFG_PRIMARY_BUS);
        // The mask drops the top byte, which is no bus number. 0x40030100 reads as primary 0,
        // secondary 1, subordinate 3.
        if ((numbers & 0xFFFFFF) != 0) {
            // Numbered by the firmware: scan under the numbers it gave.
            child->primary = static_cast<uint8_t>(numbers);
            child->secondary = static_cast<uint8_t>(numbers >> 8);
            child->subordinate = static_cast<uint8_t>(numbers >> 16);
            child->number = child->secondary;
            if (!g_state.busScanned.test(child->number)) {
                const int h = ScanBus(*child);
                if (h > highest) highest = h;
            }
        } else {
            // Not numbered: scan under the next free number; the bridge is not written.
            if (!g_state.busScanned.test(child->number)) highest = ScanBus(*child);
            // Known only after the child's subtree is scanned: a child on bus 3 with no bridges
            // gets 3.
            child->subordinate = static_cast<uint8_t>(highest);
        }
    }
    return highest;
}

bool TreeBuilt() {
    return g_state.treeBuilt;
}

const std::string& ScanError() {
    return g_state.scanError;
}

void PrepareDiscovery() {
    DetectOsKind();
    if (g_state.treeBuilt) return;
    const bool started = InitializeZynDrvX() == 1;
    const std::string startError = started ? "" : DriverLastError();
    g_state.rootBus = BusRecord{};
    g_state.busScanned.reset();
    ForgetReadFailures();
    g_state.rootBus.subordinate = static_cast<uint8_t>(ScanBus(g_state.rootBus));
    ScanOtherRootBuses();
    if (g_state.deviceList.head == nullptr)
        g_state.scanError = started ? ReadFailure() : startError;
    if (started) RemoveZynDrvXDriver();
    g_state.treeBuilt = true;
}

void PrepareHeaderDiscovery() {
    // ReadFunction takes its copy limit from here. The full size is put back afterwards; if the
    // tree already exists, the change has no effect on its records.
    g_state.configBytes = PCICFG_HEADER_SIZE;
    PrepareDiscovery();
    g_state.configBytes = PCICFG_SPACE_SIZE;
}
