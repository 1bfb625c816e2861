// SPDX-License-Identifier: MIT
// A second process on a simulated machine, for the tests of shared state:
//   sim_peer read BAR0 REG          prints what the register reads, in decimal
//   sim_peer write BAR0 REG VALUE   stores VALUE in the register
// TARVEX_SIM and TARVEX_SIM_STATE choose the machine as for any program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tarvex_mmio.h"
#include "zyndrvx.h"

int main(int argc, char** argv) {
    const bool read = argc == 4 && std::strcmp(argv[1], "read") == 0;
    const bool write = argc == 5 && std::strcmp(argv[1], "write") == 0;
    if (!read && !write) {
        std::fprintf(stderr, "usage: sim_peer read BAR0 REG | sim_peer write BAR0 REG VALUE\n");
        return 2;
    }
    if (InitializeZynDrvX() != 1) {
        std::fprintf(stderr, "sim_peer: %s\n", ZynDrvXLastError());
        return 1;
    }
    const MapRequest request{0x400, std::strtoull(argv[2], nullptr, 0)};
    uint8_t* window = MapPhysToLin(&request);
    if (window == nullptr) {
        std::fprintf(stderr, "sim_peer: %s\n", ZynDrvXLastError());
        return 1;
    }
    uint8_t* reg = window + 4 * std::strtoul(argv[3], nullptr, 0);
    if (read)
        std::printf("%u\n", MmioRead8(reg));
    else
        MmioWrite8(reg, static_cast<uint8_t>(std::strtoul(argv[4], nullptr, 0)));
    return 0;
}
