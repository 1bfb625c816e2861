// SPDX-License-Identifier: MIT
// What the last Ortex_open2 did with each card it examined, for tools that explain
// why a card has no slot.
#pragma once

#include <cstdint>
#include <string>

#include "device_records.h"

struct CardOutcome {
    int32_t state;   // ORTEX_CARD_... of ortex_ext.h
    int32_t cardId;  // -1 where it was not read
    std::string detail;
};

// Why a card whose window MapCard could not give was not filed.
CardOutcome UnmappedOutcome(const DeviceRecord& d);
