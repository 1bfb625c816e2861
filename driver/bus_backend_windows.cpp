// SPDX-License-Identifier: MIT
// The real PCI bus on Windows: this build ships no kernel driver, so every call
// fails and says so; only the simulated bench (TARVEX_SIM) is driven.
#include "backends.h"

namespace zyndrvx {

const ZynDrvXBackend& BusBackend() {
    return UnavailableBackend(
        "none",
        "this build of ZynDrvX32 drives only the simulated bench on Windows: there is no "
        "kernel driver for real cards; set TARVEX_SIM to a machine file");
}

}  // namespace zyndrvx
