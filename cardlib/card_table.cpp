#include "card_table.h"

#include "mmio.h"
#include "os_services.h"

namespace {

constexpr double kReadDelayUs = 1.0;

uint8_t* RegisterAt(int32_t reg) {
    const uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
    if (g_curBase == nullptr || r == kRegisterControl) return nullptr;
    return g_curBase + 4 * r;
}

}  // namespace

CardSlot g_cardTable[4] = {};
uint8_t* g_curBase = nullptr;
int32_t g_devKind = 0;
double g_usPerTick = 0.0;
double g_wr2wrDelay = 1.0;
MapRequest g_mapRequest = {};

uint64_t WindowLength(int32_t kind) { return kind == 2 ? 0x400 : 0x400000; }

uint8_t* MapCard(const DeviceRecord& d) {
    g_mapRequest.length = WindowLength(g_devKind);
    g_mapRequest.physAddr = d.bar[0] & ~uint64_t{0xF};
    if (g_mapRequest.physAddr == 0) return nullptr;
    return MapPhysToLin(&g_mapRequest);
}

int32_t ReadCurrent(int32_t reg) {
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    const uint8_t v = MmioRead8(address);
    if (g_devKind == 2) WaitMicroseconds(kReadDelayUs);
    return v;
}

int32_t WriteCurrent(int32_t reg, int32_t value) {
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    MmioWrite8(address, static_cast<uint8_t>(value & 0xFF));
    if (g_devKind == 2) WaitMicroseconds(g_wr2wrDelay);
    return 0;
}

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
