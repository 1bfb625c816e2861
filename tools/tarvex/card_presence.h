// SPDX-License-Identifier: MIT
// Whether a card that the library opened is still there. The library cannot tell: a
// register read of a card that went away returns what the bus gives, and its
// mapping stays. The card's function is asked through the driver layer instead.
#pragma once

#include <cstdint>
#include <string>

#include "ortex_ext.h"

namespace tarvex {

// Reads the vendor and device ID of the function of card `id` (its slot) now. "" while they are the
// card's; otherwise what happened, as a message names it ("card 2 at 00:04.0 is
// gone: its function left the PCI bus").
std::string CardAbsence(int32_t id, const OrtexCardInfo& card);

}  // namespace tarvex
