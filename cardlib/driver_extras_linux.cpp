// SPDX-License-Identifier: MIT
// On Linux the library links the whole driver layer.
#include "driver_extras.h"
#include "zyndrvx_ext.h"

const char* DriverLastError() {
    return ZynDrvXLastError();
}

bool DriverLastErrorNoFunction() {
    return ZynDrvXLastErrorNoFunction() != 0;
}

uint32_t DriverRootBuses(uint8_t* buses, uint32_t capacity) {
    return ZynDrvXRootBuses(buses, capacity);
}
