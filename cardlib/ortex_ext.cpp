// SPDX-License-Identifier: MIT
#include "ortex_ext.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "card_outcomes.h"
#include "card_table.h"
#include "discovery.h"
#include "library_state.h"
#include "registry_pass.h"
#include "tarvex_card.h"

using ortex::BusVisit;
using ortex::g_state;
using ortex::Listing;

namespace {

// The tree depth first; a bus's child chain holds the newest child first, so it is
// walked backwards to follow the bridges' order.
void Walk(const BusRecord& bus, int32_t depth, std::vector<BusVisit>& out) {
    // A bus is listed before its children, so a parent always has a lower index than the buses
    // below it.
    out.push_back({&bus, depth});
    std::vector<const BusRecord*> children;
    for (const BusRecord* c = bus.firstChild; c != nullptr; c = c->nextSibling)
        children.push_back(c);
    // With a child chain of 2, then 1, under bus 0, the order is 0, 1 and all below it, then 2.
    for (auto it = children.rbegin(); it != children.rend(); ++it) Walk(**it, depth + 1, out);
}

// Tools read every bus, record and card by index, so each is listed once: the tree
// is built once per process, and the scan only appends to the device list, whose
// listing is taken again when its ends have moved. The other root buses follow bus 0.
const std::vector<BusVisit>& Buses() {
    std::vector<BusVisit>& buses = g_state.buses;
    // An empty vector means "not listed yet". Without the TreeBuilt() test, a call before the scan
    // would list the still blank bus 0, and that one entry would then be kept for good.
    if (buses.empty() && TreeBuilt())
        for (const BusRecord* root = &g_state.rootBus; root != nullptr; root = root->nextSibling)
            Walk(*root, 0, buses);
    return buses;
}

const Listing& Listed() {
    Listing& listing = g_state.listing;
    const DeviceList& list = g_state.deviceList;
    // Before the scan both pairs of ends are null and the empty listing is returned. An append
    // moves the tail, which forces a new listing.
    if (listing.list.head == list.head && listing.list.tail == list.tail) return listing;
    listing = {list, {}, {}};
    for (const DeviceRecord* d = list.head; d != nullptr; d = d->next) listing.records.push_back(d);
    // The kind is the outer loop so that positions follow device order: a 0x494F card scanned
    // before a 0x0101 card still gets position 1, and the 0x0101 card position 0.
    // Ortex_ext_cardstatus uses the position as an index into cardOutcomes, so both must count
    // cards alike.
    for (const int kind : {TARVEX_KIND1, TARVEX_KIND2})
        for (const DeviceRecord* d : listing.records)
            if (d->vendorId == TARVEX_VENDOR_ID && d->deviceId == TarvexDeviceOfKind(kind))
                listing.cards.push_back(d);
    return listing;
}

// One N for both arrays makes a field whose length differs from the record's fail to compile.
template <size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
    to[N - 1] = '\0';
}

// A caller's room below the size of the structure's first version is refused.
template <typename T>
bool Room(const T* out, size_t firstVersionSize) {
    // The null test must come before the size is read. Callers pass sizeof the structure, which is
    // right while it has its first set of fields; once one is appended, they must pass the earlier
    // size, or older callers would be refused.
    return out != nullptr && out->size >= firstVersionSize;
}

// Copies as much of `full` as the caller has room for, keeping the caller's size.
template <typename T>
void CopyOut(T full, T* out) {
    // The copy starts at the size field, so the caller's value goes in first, or it would be
    // overwritten with zero.
    full.size = out->size;
    // A caller declaring 32 bytes for the 24-byte OrtexPciBus gets 24 written and its last 8 left
    // alone.
    std::memcpy(out, &full, std::min<size_t>(out->size, sizeof full));
}

// A card's identity and place, which the card table and the card outcomes share.
template <typename T>
void Identify(const DeviceRecord& d, T& out) {
    out.kind = TarvexKindOf(d.deviceId);
    out.deviceId = d.deviceId;
    out.bus = d.bus->number;
    // devfn packs the device above a three-bit function number: 26 gives device 3, function 2.
    out.device = static_cast<uint8_t>(d.devfn / 8);
    out.function = static_cast<uint8_t>(d.devfn % 8);
    out.bar0 = d.bar[0];
}

}  // namespace

extern "C" {

int32_t ORTEX_CALL Ortex_ext_scan(void) {
    // The discovery goes first because the registry pass annotates the records it makes.
    PrepareDiscovery();
    AnnotateFromRegistry();
    return Ortex_ext_devcount();
}

int32_t ORTEX_CALL Ortex_ext_scanheaders(void) {
    PrepareHeaderDiscovery();
    return Ortex_ext_devcount();
}

int32_t ORTEX_CALL Ortex_ext_devcount(void) {
    return static_cast<int32_t>(Listed().records.size());
}

const char* ORTEX_CALL Ortex_ext_scanerror(void) {
    return ScanError().c_str();
}

int32_t ORTEX_CALL Ortex_ext_device(int32_t index, OrtexPciFunction* out) {
    const std::vector<const DeviceRecord*>& records = Listed().records;
    if (index < 0 || static_cast<size_t>(index) >= records.size() ||
        !Room(out, offsetof(OrtexPciFunction, headerError)))
        return 1;
    const DeviceRecord* d = records[static_cast<size_t>(index)];
    OrtexPciFunction f{};
    f.bus = d->bus->number;
    f.device = static_cast<uint8_t>(d->devfn / 8);
    f.function = static_cast<uint8_t>(d->devfn % 8);
    f.vendorId = d->vendorId;
    f.deviceId = d->deviceId;
    f.subVendorId = d->subVendorId;
    f.subSystemId = d->subSystemId;
    f.classCode = d->classCode;
    f.headerType = d->headerType;
    f.flags = d->flags;
    f.irqLine = d->irqLine;
    std::memcpy(f.bar, d->bar, sizeof f.bar);
    f.romBase = d->romBase;
    if (d->config) std::memcpy(f.config, d->config.get(), sizeof f.config);
    f.inRegistry = d->inRegistry;
    CopyText(f.description, d->description);
    CopyText(f.hardwareKey, d->hardwareKey);
    CopyText(f.enumKey, d->enumKey);
    CopyText(f.classGuidText, d->classGuidText);
    std::snprintf(f.headerError, sizeof f.headerError, "%s", d->headerError.c_str());
    CopyOut(f, out);
    return 0;
}

int32_t ORTEX_CALL Ortex_ext_buscount(void) {
    return static_cast<int32_t>(Buses().size());
}

int32_t ORTEX_CALL Ortex_ext_bus(int32_t index, OrtexPciBus* out) {
    const std::vector<BusVisit>& buses = Buses();
    if (index < 0 || static_cast<size_t>(index) >= buses.size() || !Room(out, sizeof(OrtexPciBus)))
        return 1;
    const BusRecord& b = *buses[static_cast<size_t>(index)].bus;
    OrtexPciBus bus{};
    bus.number = b.number;
    bus.primary = b.primary;
    bus.secondary = b.secondary;
    bus.subordinate = b.subordinate;
    bus.depth = buses[static_cast<size_t>(index)].depth;
    bus.parentNumber = b.parent != nullptr ? b.parent->number : -1;
    // Without a bridge the three bridge fields stay 0, which also reads as a real address;
    // hasBridge tells the two apart.
    if (b.bridge != nullptr) {
        bus.hasBridge = 1;
        bus.bridgeBus = b.bridge->bus->number;
        bus.bridgeDevice = static_cast<uint8_t>(b.bridge->devfn / 8);
        bus.bridgeFunction = static_cast<uint8_t>(b.bridge->devfn % 8);
    }
    CopyOut(bus, out);
    return 0;
}

int32_t ORTEX_CALL Ortex_ext_oskind(void) {
    return g_state.osKind;
}

int32_t ORTEX_CALL Ortex_ext_card(int32_t n, OrtexCardInfo* out) {
    if (n < 0 || n > 3 || !Room(out, sizeof(OrtexCardInfo))) return 1;
    OrtexCardInfo info{};
    const CardSlot& slot = g_state.cardTable[n];
    // An empty slot is still copied and returns 0, so callers must look at valid, not at the
    // result.
    if (slot.valid == 1 && slot.device != nullptr) {
        const DeviceRecord& d = *slot.device;
        info.valid = 1;
        Identify(d, info);
    }
    CopyOut(info, out);
    return 0;
}

int32_t ORTEX_CALL Ortex_ext_cardcount(void) {
    return static_cast<int32_t>(Listed().cards.size());
}

int32_t ORTEX_CALL Ortex_ext_cardstatus(int32_t position, OrtexCardStatus* out) {
    const std::vector<const DeviceRecord*>& cards = Listed().cards;
    if (position < 0 || static_cast<size_t>(position) >= cards.size() ||
        !Room(out, sizeof(OrtexCardStatus)))
        return 1;
    const DeviceRecord& d = *cards[static_cast<size_t>(position)];
    OrtexCardStatus status{};
    Identify(d, status);
    status.cardId = -1;
    // Ortex_open2 tries four cards and cardOutcomes has four entries, so this test also keeps the
    // index below in range. Later cards get this state even before any open.
    if (position >= 4) {
        status.state = ORTEX_CARD_BEYOND_FOURTH;
    } else {
        const CardOutcome& outcome = g_state.cardOutcomes[position];
        status.state = outcome.state;
        status.cardId = outcome.cardId;
        std::snprintf(status.detail, sizeof status.detail, "%s", outcome.detail.c_str());
    }
    CopyOut(status, out);
    return 0;
}

}  // extern "C"
