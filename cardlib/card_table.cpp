#include "card_table.h"

#include "library_state.h"
#include "os_services.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

using ortex::g_state;

namespace {

uint8_t* RegisterAt(int32_t reg) {
    const uint32_t r = static_cast<uint32_t>(reg) & 0xFF;
    if (g_state.curBase == nullptr || r == TARVEX_REG_CONTROL) return nullptr;
    return g_state.curBase + TarvexRegisterOffset(r);
}

// The process-wide kind alone would let an access to a 494f card go without its
// delay after the device search last found a 0101 card; the card loses it then.
bool Kind2Delay() {
    return g_state.devKind == TARVEX_KIND2 || g_state.curKind == TARVEX_KIND2;
}

}  // namespace

uint8_t* MapCard(const DeviceRecord& d) {
    MapRequest& request = g_state.mapRequest;
    request.length = TarvexWindowLength(g_state.devKind);
    request.physAddr = d.bar[0] & ~uint64_t{TARVEX_BAR_FLAG_BITS};
    if (request.physAddr == 0) return nullptr;
    return MapPhysToLin(&request);
}

int32_t ReadCurrent(int32_t reg) {
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    const uint8_t v = MmioRead8(address);
    if (Kind2Delay()) WaitMicroseconds(TARVEX_KIND2_READ_DELAY_US);
    return v;
}

int32_t WriteCurrent(int32_t reg, int32_t value) {
    uint8_t* address = RegisterAt(reg);
    if (address == nullptr) return 1;
    MmioWrite8(address, static_cast<uint8_t>(value & 0xFF));
    if (Kind2Delay()) WaitMicroseconds(g_state.wr2wrDelay);
    return 0;
}

DeviceRecord* FindCard(int i) {
    int j = 0;
    for (const int32_t kind : {TARVEX_KIND1, TARVEX_KIND2}) {
        const auto deviceId = static_cast<uint16_t>(TarvexDeviceOfKind(kind));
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
