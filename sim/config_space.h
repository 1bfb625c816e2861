// The 256 bytes of configuration space of a described function.
#pragma once

#include <array>
#include <cstdint>

#include "machine.h"

namespace tarvexsim {

using ConfigSpace = std::array<uint8_t, 256>;

ConfigSpace BuildConfigSpace(const FunctionDesc& f);

}  // namespace tarvexsim
