// SPDX-License-Identifier: MIT
#include "device_records.h"

#include "library_state.h"

using ortex::g_state;

DeviceRecord* FindNextDevice(uint16_t vendorId, uint16_t deviceId, const DeviceRecord* after) {
    for (DeviceRecord* d = after != nullptr ? after->next : g_state.deviceList.head; d != nullptr;
         d = d->next)
        if (d->vendorId == vendorId && d->deviceId == deviceId) return d;
    return nullptr;
}

DeviceRecord* FindDevice(uint16_t vendorId, uint16_t deviceId, uint32_t n) {
    if (n == 0) return nullptr;
    // Counts matches only: the && below reaches ++seen once both IDs agree.
    uint32_t seen = 0;
    for (DeviceRecord* d = g_state.deviceList.head; d != nullptr; d = d->next)
        if (d->vendorId == vendorId && d->deviceId == deviceId && ++seen == n) return d;
    return nullptr;
}
