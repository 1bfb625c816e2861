// SPDX-License-Identifier: MIT
// Access violations that are no emulated register access end the process, with the
// simulator's handler installed: a word load from a card's window, and a byte load
// from a no-access page that belongs to no card. Prints what the emulated access
// read, then makes the foreign access; "survived" means it was swallowed, and
// "unhandled exception 0xc0000005" that it went on past the simulator's handler.
// Usage: foreign_access window|elsewhere MACHINE_FILE
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tarvex_mmio.h"
#include "zyndrvx.h"

namespace {

// The last chance a program has at an exception nobody handled: it reaches here only
// past the simulator's handler. The process ends with the exception's code, as
// Windows would end it, without starting a debugger.
LONG WINAPI Unhandled(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    std::printf("unhandled exception 0x%08lx\n", code);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    SetUnhandledExceptionFilter(Unhandled);
    _putenv_s("TARVEX_SIM", argv[2]);
    _putenv_s("TARVEX_SIM_STATE", "private");
    if (InitializeZynDrvX() != 1) {
        std::printf("%s\n", ZynDrvXLastError());
        return 2;
    }
    const MapRequest request{0x400000, 0xfd000000};  // the 0101 card of the demo bench
    uint8_t* window = MapPhysToLin(&request);
    if (window == nullptr) {
        std::printf("%s\n", ZynDrvXLastError());
        return 2;
    }
    std::printf("emulated: 0x%02x\n", MmioRead8(window + 24));
    std::fflush(stdout);
    if (std::strcmp(argv[1], "window") == 0) {
        std::printf("read 0x%08lx\n", *reinterpret_cast<volatile unsigned long*>(window));
    } else {
        auto* page =
            static_cast<volatile uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
        std::printf("read 0x%02x\n", *page);
    }
    std::printf("survived\n");
    return 0;
}
