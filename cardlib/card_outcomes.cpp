#include "card_outcomes.h"

#include "ortex_ext.h"
#include "tarvex_card.h"
#include "zyndrvx.h"

CardOutcome UnmappedOutcome(const DeviceRecord& d) {
    if ((d.bar[0] & ~uint32_t{TARVEX_BAR_FLAG_BITS}) != 0)
        return {ORTEX_CARD_MAP_FAILED, -1, ZynDrvXLastError()};
    // A 64-bit memory BAR0 whose upper half is set was recorded as 0 by the scan.
    const bool above4G = (d.configWords[4] & 7) == 4 && d.configWords[5] != 0;
    return {above4G ? ORTEX_CARD_BAR0_ABOVE_4G : ORTEX_CARD_BAR0_UNASSIGNED, -1, ""};
}
