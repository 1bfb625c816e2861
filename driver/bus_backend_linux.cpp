// SPDX-License-Identifier: MIT
// The real PCI bus on Linux: the kernel's, through sysfs.
#include "backends.h"

namespace zyndrvx {

const ZynDrvXBackend& BusBackend() {
    return kSysfsBackend;
}

}  // namespace zyndrvx
