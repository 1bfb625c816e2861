// SPDX-License-Identifier: MIT
#include "include/low.h"

int low(void) {
    return LOW;
}
