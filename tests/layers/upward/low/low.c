/*
 * Returns LOW, 1, using only its own directory's header.
 */
#include "include/low.h"

int low(void) {
    return LOW;
}
