// SPDX-License-Identifier: MIT
/*
 * A C application of Ortex_32.dll as an MSVC-rule toolchain builds it: compiled for
 * i686-pc-windows-msvc and linked by lld-link with its defaults against Ortex_32.lib
 * and a kernel32.lib of LLVM's making. It has no C runtime (none of MSVC's is at
 * hand), so it starts at `start` and writes with WriteFile. On the simulated demo
 * bench (TARVEX_SIM) it prints what it reads, one line each, for the test to check.
 */
#include "ortex.h"
#include "ortex_ext.h"

typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

static void Write(const char* text, unsigned long size) {
    unsigned long written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, size, &written, 0);
}

/* "NAME VALUE\n", the value in hexadecimal after 0x. */
static void Line(const char* name, int32_t value) {
    char text[64];
    unsigned long n = 0;
    while (name[n] != '\0' && n < 40) {
        text[n] = name[n];
        ++n;
    }
    text[n++] = ' ';
    text[n++] = '0';
    text[n++] = 'x';
    const uint32_t v = (uint32_t)value;
    int shift = 28;
    while (shift > 0 && (v >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) text[n++] = "0123456789abcdef"[(v >> shift) & 0xF];
    text[n++] = '\n';
    Write(text, n);
}

void __stdcall start(void) {
    Line("open2", Ortex_open2());
    int32_t valid[4] = {9, 9, 9, 9};
    Ortex_getvalidid2(valid);
    Line("valid0", valid[0]);
    Line("valid1", valid[1]);
    Line("valid2", valid[2]);
    Line("valid3", valid[3]);
    /* Card 2's J6 is cabled to its J8: J6 out, J8 in, 1PA is read back on 2PA. */
    Ortex_out2(2, 6, 0x70);
    Ortex_out2(2, 0, 0x5A);
    Line("2PA", Ortex_in2(2, 3));
    Line("sts", Ortex_sts());
    int32_t major = 0, minor = 0;
    Ortex_LibVersion(&major, &minor);
    Line("major", major);
    Line("minor", minor);
    Line("cards", Ortex_ext_cardcount());
    Line("close2", Ortex_close2());
    ExitProcess(0);
}
