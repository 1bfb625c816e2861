// SPDX-License-Identifier: MIT
#include "../high/include/high.h"

int relative(void) {
    return HIGH;
}
