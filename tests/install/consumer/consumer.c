// SPDX-License-Identifier: MIT
/* An application of the installed library, in plain C on ortex.h alone: it opens
 * the cards and prints the IDs it found. */
#include <ortex.h>
#include <stdio.h>

int main(void) {
    int32_t valid[4];
    if (Ortex_open2() != 0) {
        fprintf(stderr, "no card found\n");
        return 1;
    }
    Ortex_getvalidid2(valid);
    for (int id = 0; id < 4; ++id)
        if (valid[id]) printf("%d\n", id);
    Ortex_close2();
    return 0;
}
