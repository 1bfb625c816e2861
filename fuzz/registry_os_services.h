// SPDX-License-Identifier: MIT
// The operating system's services of the card library over a registry held in
// memory, in place of the platform's.
#pragma once

#include "registry.h"

// Serves the registry calls from `registry` (null: no registry at all).
void UseRegistry(const tarvexreg::Registry* registry);
