// SPDX-License-Identifier: MIT
// The 256 bytes of configuration space of a described function.
#pragma once

#include <array>
#include <cstdint>

#include "machine.h"
#include "pci_config_space.h"

namespace tarvexsim {

using ConfigSpace = std::array<uint8_t, PCICFG_SPACE_SIZE>;

ConfigSpace BuildConfigSpace(const FunctionDesc& f);

}  // namespace tarvexsim
