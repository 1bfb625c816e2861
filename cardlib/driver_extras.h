// SPDX-License-Identifier: MIT
// What the library takes from the driver layer besides its five calls: why the last
// call failed, and the root buses. A driver layer may offer the five calls alone (on
// Windows the library binds nothing else at load time); without these the library
// gives no reasons and scans bus 0's tree only. One implementation per platform.
#pragma once

#include <cstdint>

// Why the layer's last failing call failed; "" when the layer does not say.
const char* DriverLastError();

// Whether that failure was an empty PCI address; false when the layer does not say.
bool DriverLastErrorNoFunction();

// The root buses of domain 0 into room for `capacity`, as ZynDrvXRootBuses gives
// them; 0 when the layer does not name them.
uint32_t DriverRootBuses(uint8_t* buses, uint32_t capacity);
