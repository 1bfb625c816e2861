// SPDX-License-Identifier: MIT
#include "card_outcomes.h"

#include "driver_extras.h"
#include "ortex_ext.h"
#include "pci_config_space.h"
#include "tarvex_card.h"

CardOutcome UnmappedOutcome(const DeviceRecord& d) {
    if (!d.headerError.empty()) return {ORTEX_CARD_HEADER_PARTIAL, -1, d.headerError};
    if ((d.bar[0] & ~uint32_t{TARVEX_BAR_FLAG_BITS}) != 0)
        return {ORTEX_CARD_MAP_FAILED, -1, DriverLastError()};
    // A 64-bit memory BAR0 whose upper half is set was recorded as 0 by the scan.
    const uint32_t bar0 = d.configWords[PCICFG_BAR0 / 4];
    const uint32_t upper = d.configWords[PCICFG_BAR0 / 4 + 1];
    const bool above4G =
        (bar0 & (PCICFG_BAR_IO | PCICFG_BAR_TYPE_MASK)) == PCICFG_BAR_TYPE_64 && upper != 0;
    return {above4G ? ORTEX_CARD_BAR0_ABOVE_4G : ORTEX_CARD_BAR0_UNASSIGNED, -1, ""};
}
