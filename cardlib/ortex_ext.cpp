#include "ortex_ext.h"

#include <cstring>
#include <vector>

#include "card_table.h"
#include "discovery.h"
#include "registry_pass.h"
#include "tarvex_card.h"

namespace {

struct BusVisit {
    const BusRecord* bus;
    int32_t depth;
};

// The tree depth first; a bus's child chain holds the newest child first, so it is
// walked backwards to follow the bridges' order.
void Walk(const BusRecord& bus, int32_t depth, std::vector<BusVisit>& out) {
    out.push_back({&bus, depth});
    std::vector<const BusRecord*> children;
    for (const BusRecord* c = bus.firstChild; c != nullptr; c = c->nextSibling)
        children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) Walk(**it, depth + 1, out);
}

std::vector<BusVisit> Buses() {
    std::vector<BusVisit> out;
    if (TreeBuilt()) Walk(g_rootBus, 0, out);
    return out;
}

const DeviceRecord* Record(int32_t index) {
    if (index < 0) return nullptr;
    const DeviceRecord* d = g_deviceList.head;
    for (int32_t i = 0; d != nullptr && i < index; ++i) d = d->next;
    return d;
}

template <size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

}  // namespace

extern "C" {

int32_t ORTEX_CALL Ortex_ext_scan(void) {
    PrepareDiscovery();
    AnnotateFromRegistry();
    return Ortex_ext_devcount();
}

int32_t ORTEX_CALL Ortex_ext_devcount(void) {
    int32_t n = 0;
    for (const DeviceRecord* d = g_deviceList.head; d != nullptr; d = d->next) ++n;
    return n;
}

int32_t ORTEX_CALL Ortex_ext_device(int32_t index, OrtexPciFunction* out) {
    const DeviceRecord* d = Record(index);
    if (d == nullptr || out == nullptr) return 1;
    *out = OrtexPciFunction{};
    out->bus = d->bus->number;
    out->device = static_cast<uint8_t>(d->devfn / 8);
    out->function = static_cast<uint8_t>(d->devfn % 8);
    out->vendorId = d->vendorId;
    out->deviceId = d->deviceId;
    out->subVendorId = d->subVendorId;
    out->subSystemId = d->subSystemId;
    out->classCode = d->classCode;
    out->headerType = d->headerType;
    out->flags = d->flags;
    out->irqLine = d->irqLine;
    std::memcpy(out->bar, d->bar, sizeof out->bar);
    out->romBase = d->romBase;
    if (d->config) std::memcpy(out->config, d->config.get(), sizeof out->config);
    out->inRegistry = d->inRegistry;
    CopyText(out->description, d->description);
    CopyText(out->hardwareKey, d->hardwareKey);
    CopyText(out->enumKey, d->enumKey);
    CopyText(out->classGuidText, d->classGuidText);
    return 0;
}

int32_t ORTEX_CALL Ortex_ext_buscount(void) { return static_cast<int32_t>(Buses().size()); }

int32_t ORTEX_CALL Ortex_ext_bus(int32_t index, OrtexPciBus* out) {
    const std::vector<BusVisit> buses = Buses();
    if (index < 0 || static_cast<size_t>(index) >= buses.size() || out == nullptr) return 1;
    const BusRecord& b = *buses[static_cast<size_t>(index)].bus;
    *out = OrtexPciBus{};
    out->number = b.number;
    out->primary = b.primary;
    out->secondary = b.secondary;
    out->subordinate = b.subordinate;
    out->depth = buses[static_cast<size_t>(index)].depth;
    out->parentNumber = b.parent != nullptr ? b.parent->number : -1;
    if (b.bridge != nullptr) {
        out->hasBridge = 1;
        out->bridgeBus = b.bridge->bus->number;
        out->bridgeDevice = static_cast<uint8_t>(b.bridge->devfn / 8);
        out->bridgeFunction = static_cast<uint8_t>(b.bridge->devfn % 8);
    }
    return 0;
}

int32_t ORTEX_CALL Ortex_ext_oskind(void) { return g_osKind; }

int32_t ORTEX_CALL Ortex_ext_card(int32_t n, OrtexCardInfo* out) {
    if (n < 0 || n > 3 || out == nullptr) return 1;
    *out = OrtexCardInfo{};
    const CardSlot& slot = g_cardTable[n];
    if (slot.valid != 1 || slot.device == nullptr) return 0;
    const DeviceRecord& d = *slot.device;
    out->valid = 1;
    out->kind = TarvexKindOf(d.deviceId);
    out->deviceId = d.deviceId;
    out->bus = d.bus->number;
    out->device = static_cast<uint8_t>(d.devfn / 8);
    out->function = static_cast<uint8_t>(d.devfn % 8);
    out->bar0 = d.bar[0];
    return 0;
}

}  // extern "C"
