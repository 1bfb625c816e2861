// SPDX-License-Identifier: MIT
/* The card's headers and the configuration-space offsets as a C program sees them. */
#include "pci_config_space.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

int CardIdFromC(unsigned value) {
    return TarvexCardId(value);
}

unsigned DirectionValueFromC(unsigned read, int connector, int input) {
    return TarvexDirectionValue(read, connector, input);
}
