// SPDX-License-Identifier: MIT
/*
 * Ortex_32.dll on a simulated bench through whichever ZynDrvX32.dll sits beside
 * this program: the build's own, or one with the five driver calls alone. The cards
 * must work either way; only the build's layer gives reasons for failed mappings and
 * names the root buses besides bus 0.
 * Usage: driver_client MACHINE_FILE VALID reason|noreason|- [LOOPBACK_CARD]
 *   VALID: four digits, the validity array expected after Ortex_open2 ("1010").
 *   reason|noreason: a card's mapping fails, with a reason or without one; -: none
 *   fails.
 *   LOOPBACK_CARD: a card whose J6 is cabled to its J8.
 * Prints each failed check and exits 1, or "all checks passed".
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ortex.h"
#include "ortex_ext.h"

static int s_failures = 0;

#define CHECK(condition, ...)              \
    do {                                   \
        if (!(condition)) {                \
            printf("line %d: ", __LINE__); \
            printf(__VA_ARGS__);           \
            printf("\n");                  \
            ++s_failures;                  \
        }                                  \
    } while (0)

int main(int argc, char** argv) {
    if ((argc != 4 && argc != 5) || strlen(argv[2]) != 4 ||
        (strcmp(argv[3], "reason") != 0 && strcmp(argv[3], "noreason") != 0 &&
         strcmp(argv[3], "-") != 0)) {
        printf("usage: driver_client MACHINE_FILE VALID reason|noreason|- [LOOPBACK_CARD]\n");
        return 2;
    }
    _putenv_s("TARVEX_SIM", argv[1]);
    _putenv_s("TARVEX_SIM_STATE", "private");
    const int reasons = strcmp(argv[3], "reason") == 0;
    const int mappingFails = strcmp(argv[3], "-") != 0;
    int anyValid = 0;
    for (int n = 0; n < 4; ++n) anyValid |= argv[2][n] == '1';

    CHECK(Ortex_open2() == (anyValid ? 0 : 1), "Ortex_open2 did not find the cards expected");
    int32_t valid[4] = {9, 9, 9, 9};
    CHECK(Ortex_getvalidid2(valid) == 0, "Ortex_getvalidid2 failed");
    for (int n = 0; n < 4; ++n) {
        CHECK(valid[n] == argv[2][n] - '0', "card %d valid %d, expected %c", n, (int)valid[n],
              argv[2][n]);
        /* Each card reports its own ID in bits 7 and 3 of register 6. */
        if (valid[n] == 1) {
            const int32_t ids = Ortex_in2(n, 6);
            CHECK((((ids >> 6) & 2) | ((ids >> 3) & 1)) == n, "card %d reports 0x%02x", n,
                  (unsigned)ids);
        }
    }
    if (argc == 5) {
        const int32_t card = atoi(argv[4]);
        CHECK(Ortex_out2(card, 6, 0x70) == 0, "direction of card %d not set", (int)card);
        CHECK(Ortex_out2(card, 0, 0x5A) == 0, "port 1PA of card %d not written", (int)card);
        CHECK(Ortex_in2(card, 3) == 0x5A, "2PA of card %d reads 0x%02x through the cable",
              (int)card, (unsigned)Ortex_in2(card, 3));
    }

    const int32_t cards = Ortex_ext_cardcount();
    int failed = 0;
    for (int32_t i = 0; i < cards; ++i) {
        OrtexCardStatus status;
        status.size = sizeof status;
        CHECK(Ortex_ext_cardstatus(i, &status) == 0, "no status of card %d", (int)i);
        if (status.state != ORTEX_CARD_MAP_FAILED) continue;
        ++failed;
        CHECK((status.detail[0] != '\0') == reasons, "card %d: reason \"%s\"", (int)i,
              status.detail);
    }
    CHECK((failed != 0) == mappingFails, "%d cards failed to map", failed);

    CHECK(Ortex_close2() == 0, "Ortex_close2 failed");
    CHECK(Ortex_in2(0, 6) == 1, "a card is still open after Ortex_close2");
    if (s_failures != 0) return 1;
    printf("all checks passed\n");
    return 0;
}
