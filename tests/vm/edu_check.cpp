// SPDX-License-Identifier: MIT
// Maps BAR0 of QEMU's edu device through the driver layer and checks its
// identification and liveness registers: real MMIO, through a real kernel.
//   edu-check BB:DD.F
#include <cinttypes>
#include <cstdio>

#include "zyndrvx.h"

int main(int argc, char** argv) {
    unsigned bus, device, function;
    if (argc != 2 || std::sscanf(argv[1], "%2x:%2x.%1x", &bus, &device, &function) != 3) {
        std::fprintf(stderr, "usage: edu-check BB:DD.F\n");
        return 2;
    }
    InitializeZynDrvX();
    uint32_t id = 0, bar0 = 0;
    const auto b = static_cast<uint8_t>(bus), d = static_cast<uint8_t>(device),
               f = static_cast<uint8_t>(function);
    // A return of 0 means the read failed. Offset 0x00 holds vendor and device ID, 0x10 holds
    // BAR0.
    if (PciCfgRead(b, d, f, 0x00, &id) == 0 || PciCfgRead(b, d, f, 0x10, &bar0) == 0) {
        std::fprintf(stderr, "edu-check: %s\n", ZynDrvXLastError());
        return 1;
    }
    RemoveZynDrvXDriver();
    // The vendor is the low half: vendor 1234, device 11e8. Checking first keeps the write below
    // away from any other device.
    if (id != 0x11e81234) {
        std::fprintf(stderr, "edu-check: %s is %08" PRIx32 ", not the edu device\n", argv[1], id);
        return 1;
    }
    // The low four bits of a memory BAR are flags, not address, so they are cleared. The window is
    // 1 MiB.
    const MapRequest request{0x100000, bar0 & ~uint64_t{0xF}};
    auto* registers = reinterpret_cast<volatile uint32_t*>(MapPhysToLin(&request));
    if (registers == nullptr) {
        std::fprintf(stderr, "edu-check: %s\n", ZynDrvXLastError());
        return 1;
    }
    const uint32_t identification = registers[0];
    // Index 1 is byte offset 4. The device answers with the complement, 0xedcba987; volatile makes
    // the read reach it instead of reusing the value written.
    registers[1] = 0x12345678;
    const uint32_t liveness = registers[1];
    std::printf("edu identification 0x%08" PRIx32 " liveness 0x%08" PRIx32 "\n", identification,
                liveness);
    return identification == 0x010000ed && liveness == ~uint32_t{0x12345678} ? 0 : 1;
}
