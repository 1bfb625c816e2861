#include "card_access.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ortex.h"
#include "ortex_ext.h"
#include "zyndrvx.h"
#include "cli.h"
#include "tarvex_card.h"

namespace tarvex {

namespace {

bool IsCard(const OrtexPciFunction& f) { return TarvexIsCard(f.vendorId, f.deviceId) != 0; }

// Says why a TARVEX function found by the scan has no slot.
void ExplainUnopened(const OrtexPciFunction& f, int position) {
    const std::string name = [&] {
        char text[64];
        std::snprintf(text, sizeof text, "the %s card at %02x:%02x.%x", KindName(f.deviceId), f.bus,
                      f.device, f.function);
        return std::string(text);
    }();
    if (position >= 4) {
        Error("%s is not opened: only the first four cards are", name.c_str());
        return;
    }
    const uint64_t base = f.bar[0] & ~uint64_t{0xF};
    if (base == 0) {
        Error("%s is not opened: its BAR0 is not assigned", name.c_str());
        return;
    }
    const MapRequest request{TarvexWindowLength(TarvexKindOf(f.deviceId)), base};
    if (MapPhysToLin(&request) == nullptr)
        Error("%s is not opened: %s", name.c_str(), ZynDrvXLastError());
    else
        Error("%s is not reachable: a card later in device order reports the same card ID",
              name.c_str());
}

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const char* KindName(uint16_t deviceId) { return TarvexKindName(TarvexKindOf(deviceId)); }

Cards::Cards() : opened_(Ortex_open2() == 0) { Ortex_getvalidid2(valid_); }

Cards::~Cards() { Ortex_close2(); }

bool Cards::ExplainMissing() const {
    std::vector<bool> filed(256 * 256, false);
    for (int32_t id = 0; id < 4; ++id) {
        OrtexCardInfo info;
        if (Ortex_ext_card(id, &info) == 0 && info.valid == 1)
            filed[info.bus << 8 | info.device << 3 | info.function] = true;
    }
    // Device order: every 0101 card, then every 494f card.
    bool any = false;
    int position = 0;
    for (const int kind : {TARVEX_KIND1, TARVEX_KIND2}) {
        const unsigned deviceId = TarvexDeviceOfKind(kind);
        for (int32_t i = 0; i < Ortex_ext_devcount(); ++i) {
            OrtexPciFunction f;
            if (Ortex_ext_device(i, &f) != 0 || !IsCard(f) || f.deviceId != deviceId) continue;
            if (!filed[f.bus << 8 | f.device << 3 | f.function]) {
                ExplainUnopened(f, position);
                any = true;
            }
            ++position;
        }
    }
    return any;
}

std::string Cards::PresentIds() const {
    std::string ids;
    for (int32_t id = 0; id < 4; ++id)
        if (Has(id)) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    return ids.empty() ? "none" : ids;
}

// The cards opened, or the reasons why not; false when the command cannot go on.
bool Require(const Cards& cards, int32_t id) {
    if (!cards.opened()) {
        if (Ortex_ext_devcount() == 0) {
            Error("no TARVEX card found: %s", ZynDrvXLastError());
        } else {
            cards.ExplainMissing();
            Error("no TARVEX card found");
        }
        return false;
    }
    if (id >= 0 && !cards.Has(id)) {
        cards.ExplainMissing();
        Error("no card with ID %d (cards open: %s)", id, cards.PresentIds().c_str());
        return false;
    }
    return true;
}

bool ParseCard(const char* text, int32_t& id) {
    if (std::strlen(text) != 1 || text[0] < '0' || text[0] > '3') return false;
    id = text[0] - '0';
    return true;
}

bool ParsePort(const char* text, int32_t& reg) {
    for (int32_t r = 0; r < 6; ++r)
        if (EqualsIgnoringCase(text, TarvexPortLabel(r))) {
            reg = r;
            return true;
        }
    return false;
}

bool ParseByte(const char* text, int32_t& value) {
    if (*text == '\0' || *text == '-' || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (*end != '\0' || v > 255) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseConnector(const char* text, int& connector) {
    if (EqualsIgnoringCase(text, "1") || EqualsIgnoringCase(text, "J6")) connector = 1;
    else if (EqualsIgnoringCase(text, "2") || EqualsIgnoringCase(text, "J8")) connector = 2;
    else return false;
    return true;
}

}  // namespace tarvex
