#include "card_table.h"

#include "os_services.h"

CardSlot g_cardTable[4] = {};
uint8_t* g_curBase = nullptr;
int32_t g_devKind = 0;
double g_usPerTick = 0.0;
double g_wr2wrDelay = 1.0;
MapRequest g_mapRequest = {};

uint64_t WindowLength(int32_t kind) { return kind == 2 ? 0x400 : 0x400000; }

DeviceRecord* FindCard(int i) {
    int j = 0;
    const struct {
        uint16_t deviceId;
        int32_t kind;
    } kinds[] = {{kDeviceKind1, 1}, {kDeviceKind2, 2}};
    for (const auto& k : kinds) {
        for (uint32_t n = 1;; ++n) {
            DeviceRecord* d = FindDevice(kVendorTarvex, k.deviceId, n);
            if (d == nullptr) break;
            if (j == i) {
                g_devKind = k.kind;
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
    g_usPerTick = 1000000.0 / static_cast<double>(static_cast<uint32_t>(frequency));
}

void WaitMicroseconds(double d) {
    if (d == 0.0) return;
    int64_t start = 0;
    OsQueryPerformanceCounter(start);
    for (;;) {
        int64_t now = 0;
        OsQueryPerformanceCounter(now);
        const double elapsed = static_cast<double>(now - start) * g_usPerTick;
        if (elapsed >= d) return;
    }
}
