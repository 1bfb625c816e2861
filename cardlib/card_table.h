// The card table and the process-wide state that the card operations share.
#pragma once

#include <cstdint>

#include "device_records.h"
#include "zyndrvx.h"

struct CardSlot {
    DeviceRecord* device;  // owned by the device list
    uint8_t* base;         // the card's mapped register window
    uint8_t id;            // equal to the slot's index
    int32_t valid;         // 1 while the slot holds an open card
};

// Indexed by card ID. Static storage: every slot is empty when the library loads.
extern CardSlot g_cardTable[4];

// The window the single-card operations address.
extern uint8_t* g_curBase;

// Kind of the card whose window g_curBase is; 0 when there is none.
extern int32_t g_curKind;

// Kind (1: 0x0101, 2: 0x494F) of the card the device search found last.
extern int32_t g_devKind;

// Microseconds per tick of the performance counter, set at every open.
extern double g_usPerTick;

// Delay after a register write on kind 2, in microseconds.
extern double g_wr2wrDelay;

// The longest write delay Ortex_setwr2wrdly takes: one second.
constexpr double kMaxWriteDelayUs = 1e6;

// Refilled before every mapping.
extern MapRequest g_mapRequest;

// Maps the window of a card of kind g_devKind through g_mapRequest; null when the
// driver cannot map it, or when its BAR0 is zero (never assigned), which is not
// mapped at all.
uint8_t* MapCard(const DeviceRecord& d);

// A register access through g_curBase; 1 when there is no window or the register
// (taken modulo 256) is 255. The delay of kind 2 follows when the current window is
// a kind 2 card or g_devKind is 2.
int32_t ReadCurrent(int32_t reg);
int32_t WriteCurrent(int32_t reg, int32_t value);

// The i-th card (from 0) in device order: every 0x0101 card in list order, then
// every 0x494F card. Sets g_devKind to the kind of the card found.
DeviceRecord* FindCard(int i);

// Busy-waits d microseconds on the performance counter; never sleeps.
void WaitMicroseconds(double d);

// Sets g_usPerTick from the counter's frequency.
void SetTickLength();
