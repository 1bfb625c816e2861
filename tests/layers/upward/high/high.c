// SPDX-License-Identifier: MIT
#include "include/high.h"
#include "../low/include/low.h"

// Adds HIGH (2) and LOW (1), each from its own header.
int high(void) {
    return HIGH + LOW;
}
