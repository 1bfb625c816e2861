// SPDX-License-Identifier: MIT
// The backends the layer is built with, each a table of the backend contract.
#pragma once

#include <string>

#include "zyndrvx_backend.h"

namespace zyndrvx {

// The real PCI bus, one per system: Linux's sysfs; on Windows, where no kernel
// driver of ours runs, a backend whose every call fails and says so.
const ZynDrvXBackend& BusBackend();

// Linux /sys/bus/pci below the root directory of ZYNDRVX_ROOT (default "/"); built
// on Linux only.
extern const ZynDrvXBackend kSysfsBackend;

// The simulator's table, from its library loaded now, when it is of this layer's
// contract; else null and why.
const ZynDrvXBackend* LoadSimulator(std::string& why);

// A backend that cannot serve, under `name`: its start and every call that needs it
// fail with `why`; it lists bus 0 alone, no function and no registry. There is one:
// a later call gives it another name and reason.
const ZynDrvXBackend& UnavailableBackend(const char* name, std::string why);

}  // namespace zyndrvx
