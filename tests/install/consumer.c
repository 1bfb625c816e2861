/* An application of the installed library, in C: it opens the cards and prints the
 * IDs it found. */
#include <ortex.h>
#include <ortex_ext.h>
#include <stdio.h>
#include <zyndrvx.h>

int main(void) {
    int32_t valid[4];
    if (Ortex_open2() != 0) {
        fprintf(stderr, "no card: %s\n", ZynDrvXLastError());
        return 1;
    }
    Ortex_getvalidid2(valid);
    for (int id = 0; id < 4; ++id)
        if (valid[id]) printf("%d\n", id);
    Ortex_close2();
    return 0;
}
