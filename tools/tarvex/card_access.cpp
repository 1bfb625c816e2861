// SPDX-License-Identifier: MIT
#include "card_access.h"

#include <cctype>
#include <cstdio>

#include "cli.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "tarvex_card.h"

namespace tarvex {

namespace {

// Says why a TARVEX card found by the scan has no slot.
void ExplainUnopened(const OrtexCardStatus& card) {
    char name[64];
    std::snprintf(name, sizeof name, "the %s card at %02x:%02x.%x", TarvexKindName(card.kind),
                  card.bus, card.device, card.function);
    switch (card.state) {
        case ORTEX_CARD_BEYOND_FOURTH:
            Error("%s is not opened: only the first four cards are", name);
            break;
        case ORTEX_CARD_BAR0_UNASSIGNED:
            Error("%s is not opened: its BAR0 is not assigned", name);
            break;
        case ORTEX_CARD_BAR0_ABOVE_4G:
            Error(
                "%s is not opened: its BAR0 is a 64-bit window above 4 GiB, out of the library's "
                "reach",
                name);
            break;
        case ORTEX_CARD_MAP_FAILED:
        case ORTEX_CARD_HEADER_PARTIAL:
            Error("%s is not opened: %s", name, card.detail);
            break;
        case ORTEX_CARD_SHADOWED:
            Error("%s is not reachable: a card later in device order reports the same card ID",
                  name);
            break;
        default:
            break;
    }
}

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the shorter string's terminator, so this is true only if both ended
    // together: "in" against "int" compares '\0' with 't' and fails.
    return *a == *b;
}

Cards::Cards() : opened_(Ortex_open2() == 0) {
    Ortex_getvalidid2(valid_);
}

Cards::~Cards() {
    Ortex_close2();
}

bool Cards::ExplainMissing() const {
    bool any = false;
    for (int32_t position = 0; position < Ortex_ext_cardcount(); ++position) {
        OrtexCardStatus card{};
        card.size = sizeof card;
        // A filed card has its slot and needs no explanation.
        if (Ortex_ext_cardstatus(position, &card) != 0 || card.state == ORTEX_CARD_FILED) continue;
        ExplainUnopened(card);
        any = true;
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
        // An empty scan has no cards to explain, so the scan's own error is given instead.
        if (Ortex_ext_devcount() == 0) {
            Error("no TARVEX card found: %s", Ortex_ext_scanerror());
        } else {
            cards.ExplainMissing();
            Error("no TARVEX card found");
        }
        return false;
    }
    // The test for a negative ID comes first because Has indexes a four-element array without a
    // check; -1 asks only that some card is open.
    if (id >= 0 && !cards.Has(id)) {
        cards.ExplainMissing();
        Error("no card with ID %d (cards open: %s)", id, cards.PresentIds().c_str());
        return false;
    }
    return true;
}

int32_t CardOperand(const char* command, const char* text) {
    if (uint64_t id = 0; ParseNumber(text, 3, id)) return static_cast<int32_t>(id);
    UsageError(command, "CARD must be a card ID from 0 to 3, not '%s'", Shown(text).c_str());
    return -1;
}

bool ParsePort(const char* text, int32_t& reg) {
    // The register number is the position of the matching label, 0 to 5; without a match, reg is
    // left as it was.
    for (int32_t r = 0; r < 6; ++r)
        if (EqualsIgnoringCase(text, TarvexPortLabel(r))) {
            reg = r;
            return true;
        }
    return false;
}

int ConnectorOperand(const char* command, const char* text) {
    if (uint64_t n = 0; ParseNumber(text, 2, n) && n >= 1) return static_cast<int>(n);
    if (EqualsIgnoringCase(text, "J6")) return 1;
    if (EqualsIgnoringCase(text, "J8")) return 2;
    UsageError(command, "CONNECTOR must be 1, J6, 2 or J8, not '%s'", Shown(text).c_str());
    return -1;
}

}  // namespace tarvex
