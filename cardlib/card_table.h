// SPDX-License-Identifier: MIT
// The card table's slots, and the operations on cards that the card operations
// share. Their state is the library's (library_state.h).
#pragma once

#include <cstdint>

#include "device_records.h"

struct CardSlot {
    DeviceRecord* device;  // owned by the device list
    uint8_t* base;         // the card's mapped register window
    uint8_t id;            // equal to the slot's index
    int32_t valid;         // 1 while the slot holds an open card
    int32_t kind;          // of the card's device ID, kept so that an access need not look it up
};

// The longest write delay Ortex_setwr2wrdly takes: one second.
constexpr double kMaxWriteDelayUs = 1e6;

// Maps the window of a card of the state's devKind through its mapRequest; null when
// the driver cannot map it, or when its BAR0 is zero (never assigned), which is not
// mapped at all; nor is a card whose header could not be read in full (its BAR0
// and Command register are not known).
uint8_t* MapCard(const DeviceRecord& d);

// The i-th card (from 0) in device order: every 0x0101 card in list order, then
// every 0x494F card. Sets devKind to the kind of the card found.
DeviceRecord* FindCard(int i);

// Busy-waits d microseconds on the performance counter; never sleeps.
void WaitMicroseconds(double d);

// Sets usPerTick from the counter's frequency.
void SetTickLength();
