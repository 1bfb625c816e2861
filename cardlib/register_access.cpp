// SPDX-License-Identifier: MIT
#include "register_access.h"

int32_t ReadThenWait(uint8_t* address) {
    const uint8_t v = MmioRead8(address);
    WaitMicroseconds(TARVEX_KIND2_READ_DELAY_US);
    return v;
}

int32_t WriteThenWait(uint8_t* address, uint8_t value) {
    MmioWrite8(address, value);
    WaitMicroseconds(ortex::g_state.wr2wrDelay);
    return 0;
}
