// SPDX-License-Identifier: MIT
#include "card_table.h"

#include "library_state.h"
#include "os_services.h"
#include "tarvex_card.h"

using ortex::g_state;

uint8_t* MapCard(const DeviceRecord& d) {
    if (!d.headerError.empty()) return nullptr;
    MapRequest& request = g_state.mapRequest;
    request.length = TarvexWindowLength(g_state.devKind);
    request.physAddr = d.bar[0] & ~uint64_t{TARVEX_BAR_FLAG_BITS};
    if (request.physAddr == 0) return nullptr;
    return MapPhysToLin(&request);
}

DeviceRecord* FindCard(int i) {
    int j = 0;
    for (const int32_t kind : {TARVEX_KIND1, TARVEX_KIND2}) {
        const auto deviceId = static_cast<uint16_t>(TarvexDeviceOfKind(kind));
        // n restarts for the second kind while j runs on: after two cards of the first kind, i = 2
        // finds n = 1 here.
        for (uint32_t n = 1;; ++n) {
            DeviceRecord* d = FindDevice(TARVEX_VENDOR_ID, deviceId, n);
            if (d == nullptr) break;
            if (j == i) {
                g_state.devKind = kind;
                return d;
            }
            ++j;
        }
    }
    return nullptr;
}

void SetTickLength() {
    int64_t frequency = 0;
    OsQueryPerformanceFrequency(frequency);
    g_state.usPerTick = 1000000.0 / static_cast<double>(static_cast<uint32_t>(frequency));
}

void WaitMicroseconds(double d) {
    if (d == 0.0) return;
    int64_t start = 0;
    OsQueryPerformanceCounter(start);
    for (;;) {
        int64_t now = 0;
        OsQueryPerformanceCounter(now);
        const double elapsed = static_cast<double>(now - start) * g_state.usPerTick;
        if (elapsed >= d) return;
    }
}
