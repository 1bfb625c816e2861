// SPDX-License-Identifier: MIT
/*
 * A plain C application of Ortex_32.dll on the simulated demo bench (a 0101 card
 * with ID 2 whose J6 is cabled to its J8, and a 494f card with ID 0): open, IDs,
 * in and out through the cable, the single-card operations and the version text.
 * Built three ways: through the import library (decorated imports), through the
 * plain-name import library, and with BIND_BY_NAME binding the plain names with
 * GetProcAddress. Prints each failed check and exits 1, or "all checks passed".
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "ortex.h"

typedef struct Operations {
    int32_t(ORTEX_CALL* open2)(void);
    int32_t(ORTEX_CALL* close2)(void);
    int32_t(ORTEX_CALL* in2)(int32_t, int32_t);
    int32_t(ORTEX_CALL* out2)(int32_t, int32_t, int32_t);
    int32_t(ORTEX_CALL* getvalidid2)(int32_t*);
    int32_t(ORTEX_CALL* open)(int32_t);
    int32_t(ORTEX_CALL* close)(void);
    int32_t(ORTEX_CALL* in)(int32_t);
    int32_t(ORTEX_CALL* out)(int32_t, int32_t);
    int32_t(ORTEX_CALL* srst)(void);
    int32_t(ORTEX_CALL* enint)(void);
    int32_t(ORTEX_CALL* disint)(void);
    int32_t(ORTEX_CALL* ackint)(void);
    int32_t(ORTEX_CALL* sts)(void);
    int32_t(ORTEX_CALL* setwr2wrdly)(double);
    int32_t(ORTEX_CALL* libVersion)(int32_t*, int32_t*);
} Operations;

static int s_failures = 0;

#define CHECK_EQ(actual, expected)                                                               \
    do {                                                                                         \
        const long a_ = (long)(actual), e_ = (long)(expected);                                   \
        if (a_ != e_) {                                                                          \
            printf("line %d: %s is %ld (0x%lx), expected %ld\n", __LINE__, #actual, a_, a_, e_); \
            ++s_failures;                                                                        \
        }                                                                                        \
    } while (0)

#if defined(BIND_BY_NAME)
static FARPROC Bind(HMODULE dll, const char* name) {
    FARPROC f = GetProcAddress(dll, name);
    if (f == NULL) {
        printf("Ortex_32.dll exports no %s\n", name);
        exit(1);
    }
    return f;
}

/* Function pointers of one kind to another: the calling convention is the same. */
#define BIND(field, name) memcpy(&ops->field, &(FARPROC){Bind(dll, name)}, sizeof(FARPROC))

static void Operations_Init(Operations* ops) {
    HMODULE dll = LoadLibraryA("Ortex_32.dll");
    if (dll == NULL) {
        printf("cannot load Ortex_32.dll\n");
        exit(1);
    }
    BIND(open2, "Ortex_open2");
    BIND(close2, "Ortex_close2");
    BIND(in2, "Ortex_in2");
    BIND(out2, "Ortex_out2");
    BIND(getvalidid2, "Ortex_getvalidid2");
    BIND(open, "Ortex_open");
    BIND(close, "Ortex_close");
    BIND(in, "Ortex_in");
    BIND(out, "Ortex_out");
    BIND(srst, "Ortex_srst");
    BIND(enint, "Ortex_enint");
    BIND(disint, "Ortex_disint");
    BIND(ackint, "Ortex_ackint");
    BIND(sts, "Ortex_sts");
    BIND(setwr2wrdly, "Ortex_setwr2wrdly");
    BIND(libVersion, "_Ortex_LibVersion@8"); /* decorated only */
}
#else
static void Operations_Init(Operations* ops) {
    const Operations linked = {
        Ortex_open2,       Ortex_close2, Ortex_in2,         Ortex_out2,
        Ortex_getvalidid2, Ortex_open,   Ortex_close,       Ortex_in,
        Ortex_out,         Ortex_srst,   Ortex_enint,       Ortex_disint,
        Ortex_ackint,      Ortex_sts,    Ortex_setwr2wrdly, Ortex_LibVersion};
    *ops = linked;
}
#endif

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: c_client MACHINE_FILE\n");
        return 2;
    }
    _putenv_s("TARVEX_SIM", argv[1]);
    _putenv_s("TARVEX_SIM_STATE", "private");
    Operations ops;
    Operations_Init(&ops);

    CHECK_EQ(ops.in2(2, 0), 1); /* nothing open yet */
    CHECK_EQ(ops.sts(), 1);
    CHECK_EQ(ops.open2(), 0);
    int32_t valid[4] = {9, 9, 9, 9};
    CHECK_EQ(ops.getvalidid2(valid), 0);
    CHECK_EQ(valid[0], 1);
    CHECK_EQ(valid[1], 0);
    CHECK_EQ(valid[2], 1);
    CHECK_EQ(valid[3], 0);

    /* Card 2 at power-on: every port an input, ID bit 1 (bit 7) set. */
    CHECK_EQ(ops.in2(2, 6), 0xF7);
    CHECK_EQ(ops.out2(2, 6, 0x70), 0); /* J6 out, J8 in */
    CHECK_EQ(ops.out2(2, 0, 0x15A), 0);
    CHECK_EQ(ops.in2(2, 3), 0x5A); /* 1PA through the cable to 2PA, low 8 bits */
    CHECK_EQ(ops.out2(2, 256 + 1, 0xA5), 0);
    CHECK_EQ(ops.in2(2, 4), 0xA5);
    CHECK_EQ(ops.in2(2, 255), 1);
    CHECK_EQ(ops.in2(1, 0), 1);
    CHECK_EQ(ops.in2(4, 0), 1);

    /* The single-card operations act on the card the last access reached. */
    CHECK_EQ(ops.in2(2, 0), 0x5A);
    CHECK_EQ(ops.enint(), 0);
    CHECK_EQ(ops.sts() & 0x01, 0x01);
    CHECK_EQ(ops.disint(), 0);
    CHECK_EQ(ops.sts() & 0x01, 0);
    CHECK_EQ(ops.ackint(), 0);
    CHECK_EQ(ops.srst(), 0);
    CHECK_EQ(ops.in(6), 0xF7); /* the reset made every port an input again */
    CHECK_EQ(ops.in(255), 1);
    CHECK_EQ(ops.out(0, 0x3C), 0);
    CHECK_EQ(ops.setwr2wrdly(2.5), 0);

    /* Device order: the 0101 card first, then the 494f card. */
    CHECK_EQ(ops.open(0), 0);
    CHECK_EQ(ops.in(6), 0xF7);
    CHECK_EQ(ops.open(1), 0);
    CHECK_EQ(ops.in(6) & 0x88, 0x00); /* ID 0 */
    CHECK_EQ(ops.open(2), 1);
    CHECK_EQ(ops.close(), 0);
    CHECK_EQ(ops.sts(), 1);

    int32_t major = 0, minor = 0;
    fflush(stdout);
    CHECK_EQ(ops.libVersion(&major, &minor), 0);
    fflush(stdout);
    CHECK_EQ(major, 1);
    CHECK_EQ(minor, 1);

    CHECK_EQ(ops.close2(), 0);
    CHECK_EQ(ops.in2(2, 0), 1);
    CHECK_EQ(ops.getvalidid2(valid), 0);
    CHECK_EQ(valid[2], 0);

    if (s_failures != 0) return 1;
    printf("all checks passed\n");
    return 0;
}
