// SPDX-License-Identifier: MIT
/* Sends 0x5A out of port 1PA of card 2 and reads it back on 2PA, through the demo bench's cable. */
#include <ortex.h>
#include <stdio.h>

int main(void) {
    if (Ortex_open2() != 0) return 1; /* no card found */
    Ortex_out2(2, 6, 0x70);           /* register 6, direction: J6 output, J8 input */
    Ortex_out2(2, 0, 0x5A);           /* register 0: port 1PA */
    printf("2PA reads 0x%02X\n", (unsigned)Ortex_in2(2, 3)); /* register 3: port 2PA */
    Ortex_close2();
    return 0;
}
