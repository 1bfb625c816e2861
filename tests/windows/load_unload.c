// SPDX-License-Identifier: MIT
/*
 * Loads and frees Ortex_32.dll CYCLES times in one process, opening the cards of a
 * simulated bench each time and closing them every other time: the thread-local
 * storage slots and the address space in use must be the same at the end as after
 * the first cycles. The first open loads the simulator library, which stays for the
 * life of the process with its machine, as the driver layer's mappings do.
 * Usage: load_unload MACHINE_FILE CYCLES MAX_GROWTH_KIB
 * Prints the figures; exits 1 when they grew, 0 otherwise.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "ortex.h"

typedef int32_t(ORTEX_CALL* Operation)(void);

enum { kWarmUp = 20 };

/* The index that a new thread-local slot gets: the lowest free one. */
static DWORD NextTlsIndex(void) {
    const DWORD index = TlsAlloc();
    TlsFree(index);
    return index;
}

/* Bytes of the address space that are committed or reserved. */
static unsigned long long AddressSpaceInUse(void) {
    unsigned long long used = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* p = NULL; VirtualQuery(p, &region, sizeof region) == sizeof region;
         p = (const char*)region.BaseAddress + region.RegionSize) {
        if (region.State != MEM_FREE) used += region.RegionSize;
        if ((const char*)region.BaseAddress + region.RegionSize < p) break;
    }
    return used;
}

static Operation Bind(HMODULE dll, const char* name) {
    Operation operation;
    FARPROC found = GetProcAddress(dll, name);
    memcpy(&operation, &found, sizeof operation);
    return operation;
}

/* One cycle; 0, or 1 with the reason printed. */
static int Cycle(int number) {
    HMODULE dll = LoadLibraryA("Ortex_32.dll");
    if (dll == NULL) {
        printf("cycle %d: cannot load Ortex_32.dll (error %lu)\n", number, GetLastError());
        return 1;
    }
    const Operation open2 = Bind(dll, "Ortex_open2");
    const Operation close2 = Bind(dll, "Ortex_close2");
    if (open2 == NULL || close2 == NULL || open2() != 0) {
        printf("cycle %d: Ortex_open2 found no card\n", number);
        return 1;
    }
    if (number % 2 == 0 && close2() != 0) {
        printf("cycle %d: Ortex_close2 failed\n", number);
        return 1;
    }
    if (!FreeLibrary(dll)) {
        printf("cycle %d: cannot free Ortex_32.dll (error %lu)\n", number, GetLastError());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 4 || atoi(argv[2]) <= kWarmUp || atoi(argv[3]) < 0) {
        printf("usage: load_unload MACHINE_FILE CYCLES MAX_GROWTH_KIB (CYCLES above %d)\n",
               kWarmUp);
        return 2;
    }
    _putenv_s("TARVEX_SIM", argv[1]);
    _putenv_s("TARVEX_SIM_STATE", "private");
    const int cycles = atoi(argv[2]);
    const unsigned long long maxGrowth = 1024ull * (unsigned)atoi(argv[3]);

    const DWORD tlsAtStart = NextTlsIndex();
    const unsigned long long spaceAtStart = AddressSpaceInUse();
    int number = 0;
    for (; number < kWarmUp; ++number)
        if (Cycle(number) != 0) return 1;
    const DWORD tlsAfterWarmUp = NextTlsIndex();
    const unsigned long long spaceAfterWarmUp = AddressSpaceInUse();
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (; number < cycles; ++number)
        if (Cycle(number) != 0) return 1;
    QueryPerformanceCounter(&end);
    const DWORD tlsAtEnd = NextTlsIndex();
    const unsigned long long spaceAtEnd = AddressSpaceInUse();

    printf("cycles: %d (%d after the warm-up in %.2f s)\n", cycles, cycles - kWarmUp,
           (double)(end.QuadPart - begin.QuadPart) / (double)frequency.QuadPart);
    printf("next TLS index: %lu at start, %lu after the warm-up, %lu at the end\n", tlsAtStart,
           tlsAfterWarmUp, tlsAtEnd);
    printf(
        "address space in use: %llu KiB at start, %llu KiB after the warm-up, %llu KiB at the "
        "end\n",
        spaceAtStart / 1024, spaceAfterWarmUp / 1024, spaceAtEnd / 1024);
    int failures = 0;
    if (tlsAtEnd != tlsAfterWarmUp) {
        printf("thread-local slots were taken and not given back\n");
        ++failures;
    }
    if (spaceAtEnd > spaceAfterWarmUp + maxGrowth) {
        printf("the address space in use grew by more than %llu KiB\n", maxGrowth / 1024);
        ++failures;
    }
    if (failures != 0) return 1;
    printf("steady\n");
    return 0;
}
