// The multi-card operations: cards filed by the ID they report.
#include "card_table.h"
#include "discovery.h"
#include "mmio.h"
#include "ortex.h"

namespace {

constexpr double kReadDelayUs = 1.0;

// The slot's window when `id` names an open card; g_curBase follows it.
bool Select(int32_t id) {
    if (id < 0 || id > 3 || g_cardTable[id].valid != 1) return false;
    g_curBase = g_cardTable[id].base;
    return true;
}

uint8_t* RegisterAt(int32_t reg) {
    const uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
    if (g_curBase == nullptr || r == kRegisterControl) return nullptr;
    return g_curBase + 4 * r;
}

}  // namespace

extern "C" {

int32_t ORTEX_CALL Ortex_open2(void) {
    PrepareDiscovery();
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        DeviceRecord* d = FindCard(i);
        if (d == nullptr) continue;
        g_mapRequest.length = WindowLength(g_devKind);
        g_mapRequest.physAddr = d->bar[0] & ~uint64_t{0xF};
        if (g_mapRequest.physAddr == 0) continue;  // BAR0 never assigned
        uint8_t* base = MapPhysToLin(&g_mapRequest);
        g_curBase = base;
        if (base == nullptr) continue;  // not read, not filed
        const uint8_t v = MmioRead8(base + 4 * kRegisterDirection);
        const uint8_t id = static_cast<uint8_t>(((v & 0x80) ? 2 : 0) + ((v & 0x08) ? 1 : 0));
        g_cardTable[id] = CardSlot{d, base, id, 1};
        found = true;
    }
    SetTickLength();
    return found ? 0 : 1;
}

int32_t ORTEX_CALL Ortex_close2(void) {
    ShutdownZynDrvX();
    g_curBase = nullptr;
    for (CardSlot& slot : g_cardTable) slot = CardSlot{nullptr, nullptr, 0, 0};
    return 0;
}

int32_t ORTEX_CALL Ortex_in2(int32_t id, int32_t reg) {
    if (!Select(id)) return 1;
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    const uint8_t v = MmioRead8(address);
    if (g_devKind == 2) WaitMicroseconds(kReadDelayUs);
    return v;
}

int32_t ORTEX_CALL Ortex_out2(int32_t id, int32_t reg, int32_t value) {
    if (!Select(id)) return 1;
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    MmioWrite8(address, static_cast<uint8_t>(value & 0xFF));
    if (g_devKind == 2) WaitMicroseconds(g_wr2wrDelay);
    return 0;
}

int32_t ORTEX_CALL Ortex_getvalidid2(int32_t* valid) {
    if (valid != nullptr)
        for (int n = 0; n < 4; ++n) valid[n] = g_cardTable[n].valid;
    return 0;
}

}  // extern "C"
