// SPDX-License-Identifier: MIT
// The registry Windows would keep for the PCI functions of this Linux machine, made
// from what the kernel already knows of each function (its sysfs attributes) and
// the PCI ID database: configuration space is not read again.
#pragma once

#include <string>

#include "registry.h"
#include "registry_generator.h"

namespace zyndrvx {

// The functions of `devicesDir` (/sys/bus/pci/devices) in PCI domain 0 with all
// six identity attributes; names from `pciIds` ("" for the standard places).
tarvexreg::Registry SysfsRegistry(const std::string& devicesDir, tarvexreg::RegistryLayout layout,
                                  const std::string& pciIds);

}  // namespace zyndrvx
