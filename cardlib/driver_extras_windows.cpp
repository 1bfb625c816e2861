// SPDX-License-Identifier: MIT
// On Windows the library imports the driver layer's five calls alone, so that any
// ZynDrvX32.dll that has them can host it; the layer's other calls are looked up in
// the loaded DLL at their first use.
#include <windows.h>

#include <string>

#include "driver_extras.h"
#include "library_loader.h"
#include "zyndrvx.h"

namespace {

// The function `name` of the loaded driver layer, or null when it has none.
template <typename Function>
Function Extra(const char* name) {
    std::string why;
    return reinterpret_cast<Function>(
        tarvexload::Symbol(GetModuleHandleA(ZYNDRVX_FILE), name, why));
}

}  // namespace

const char* DriverLastError() {
    static const auto lastError = Extra<const char*(ZYNDRVX_CALL*)()>("ZynDrvXLastError");
    return lastError != nullptr ? lastError() : "";
}

bool DriverLastErrorNoFunction() {
    static const auto noFunction = Extra<uint8_t(ZYNDRVX_CALL*)()>("ZynDrvXLastErrorNoFunction");
    return noFunction != nullptr && noFunction() != 0;
}

uint32_t DriverRootBuses(uint8_t* buses, uint32_t capacity) {
    static const auto rootBuses =
        Extra<uint32_t(ZYNDRVX_CALL*)(uint8_t*, uint32_t)>("ZynDrvXRootBuses");
    return rootBuses != nullptr ? rootBuses(buses, capacity) : 0;
}
