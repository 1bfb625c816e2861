// SPDX-License-Identifier: MIT
// The multi-card operations: cards filed by the ID they report.
#include "card_outcomes.h"
#include "card_table.h"
#include "discovery.h"
#include "library_state.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "register_access.h"
#include "registry_pass.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

using ortex::g_state;

namespace {

// Makes the slot's window current when `id` names an open card.
bool Select(int32_t id) {
    if (id < 0 || id > 3 || g_state.cardTable[id].valid != 1) return false;
    const CardSlot& slot = g_state.cardTable[id];
    g_state.curBase = slot.base;
    g_state.curKind = slot.kind;
    return true;
}

// Empties the slot an earlier open filed the card in, so that a card whose mapping
// failed is not reached through the window of that open; nor is it current.
void Unfile(const DeviceRecord& d) {
    for (CardSlot& slot : g_state.cardTable) {
        if (slot.valid != 1 || slot.device != &d) continue;
        if (g_state.curBase == slot.base) {
            g_state.curBase = nullptr;
            g_state.curKind = 0;
        }
        slot = CardSlot{nullptr, nullptr, 0, 0, 0};
    }
}

}  // namespace

extern "C" {

int32_t ORTEX_CALL Ortex_open2(void) {
    PrepareDiscovery();
    AnnotateFromRegistry();
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        DeviceRecord* d = FindCard(i);
        if (d == nullptr) continue;
        uint8_t* base = MapCard(*d);
        if (base == nullptr) {  // not read, not filed, and not current
            g_state.cardOutcomes[i] = UnmappedOutcome(*d);
            Unfile(*d);
            continue;
        }
        g_state.curBase = base;
        g_state.curKind = g_state.devKind;
        const uint8_t v = MmioRead8(base + TarvexRegisterOffset(TARVEX_REG_DIRECTION));
        const auto id = static_cast<uint8_t>(TarvexCardId(v));
        g_state.cardTable[id] = CardSlot{d, base, id, 1, TarvexKindOf(d->deviceId)};
        for (int earlier = 0; earlier < i; ++earlier) {
            CardOutcome& outcome = g_state.cardOutcomes[earlier];
            if (outcome.state == ORTEX_CARD_FILED && outcome.cardId == id)
                outcome.state = ORTEX_CARD_SHADOWED;
        }
        g_state.cardOutcomes[i] = {ORTEX_CARD_FILED, id, ""};
        found = true;
    }
    SetTickLength();
    return found ? 0 : 1;
}

int32_t ORTEX_CALL Ortex_close2(void) {
    ShutdownZynDrvX();
    g_state.curBase = nullptr;
    g_state.curKind = 0;
    for (CardSlot& slot : g_state.cardTable) slot = CardSlot{nullptr, nullptr, 0, 0, 0};
    return 0;
}

int32_t ORTEX_CALL Ortex_in2(int32_t id, int32_t reg) {
    return Select(id) ? ReadCurrent(reg) : 1;
}

int32_t ORTEX_CALL Ortex_out2(int32_t id, int32_t reg, int32_t value) {
    return Select(id) ? WriteCurrent(reg, value) : 1;
}

int32_t ORTEX_CALL Ortex_getvalidid2(int32_t* valid) {
    if (valid == nullptr) return 1;
    for (int n = 0; n < 4; ++n) valid[n] = g_state.cardTable[n].valid;
    return 0;
}

}  // extern "C"
