// SPDX-License-Identifier: MIT
// The single-card operations: one current window, the state's curBase, which the
// multi-card accesses move too.
#include <cmath>
#include <cstdio>

#include "card_table.h"
#include "discovery.h"
#include "library_state.h"
#include "ortex.h"
#include "register_access.h"
#include "registry_pass.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

using ortex::g_state;

namespace {

const uint32_t kControlOffset = TarvexRegisterOffset(TARVEX_REG_CONTROL);

// Writes one command byte to the control register of the current window, or returns 1 and touches
// no card when none is open.
int32_t Command(uint8_t byte) {
    if (g_state.curBase == nullptr) return 1;
    MmioWrite8(g_state.curBase + kControlOffset, byte);
    return 0;
}

}  // namespace

extern "C" {

// Returns 1 when no record matches the index, which leaves the earlier window current, and 2 when
// mapping fails, which leaves none, so commands then return 1.
int32_t ORTEX_CALL Ortex_open(int32_t index) {
    PrepareDiscovery();
    AnnotateFromRegistry();
    DeviceRecord* d = FindCard(index);
    if (d == nullptr) return 1;
    g_state.curBase = MapCard(*d);
    // The kind goes with the window just set, so later accesses must find both from the same open.
    g_state.curKind = g_state.devKind;
    if (g_state.curBase == nullptr) return 2;
    SetTickLength();
    return 0;
}

int32_t ORTEX_CALL Ortex_close(void) {
    ShutdownZynDrvX();
    // Only the pointer is dropped: the driver layer keeps its mappings until the process ends.
    g_state.curBase = nullptr;
    g_state.curKind = 0;
    return 0;
}

int32_t ORTEX_CALL Ortex_in(int32_t reg) {
    return ReadCurrent(reg);
}

int32_t ORTEX_CALL Ortex_out(int32_t reg, int32_t value) {
    return WriteCurrent(reg, value);
}

int32_t ORTEX_CALL Ortex_srst(void) {
    return Command(TARVEX_CMD_RESET);
}
int32_t ORTEX_CALL Ortex_enint(void) {
    return Command(TARVEX_CMD_INT_ENABLE);
}
int32_t ORTEX_CALL Ortex_disint(void) {
    return Command(TARVEX_CMD_INT_DISABLE);
}
int32_t ORTEX_CALL Ortex_ackint(void) {
    return Command(TARVEX_CMD_INT_ACK);
}

int32_t ORTEX_CALL Ortex_sts(void) {
    if (g_state.curBase == nullptr) return 1;
    // The offset that takes command bytes on a write gives the status byte on a read.
    return MmioRead8(g_state.curBase + kControlOffset);
}

int32_t ORTEX_CALL Ortex_setwr2wrdly(double delay) {
    // A delay past the bound (infinite ones and undefined ones too) would keep every
    // later write waiting for good.
    if (std::isfinite(delay) && delay <= kMaxWriteDelayUs) g_state.wr2wrDelay = delay;
    return 0;
}

int32_t ORTEX_CALL Ortex_LibVersion(int32_t* major, int32_t* minor) {
    if (major == nullptr || minor == nullptr) return 1;
    *major = 1;
    *minor = 1;
    // The minor number is padded to two digits, so 1 and 1 print as V1.01.
    std::printf("Veltrane ORTEX DLL V%d.%02d\n", *major, *minor);
    std::fflush(stdout);
    return 0;
}

}  // extern "C"
