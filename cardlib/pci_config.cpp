// SPDX-License-Identifier: MIT
#include "pci_config.h"

#include "driver_extras.h"
#include "library_state.h"
#include "zyndrvx.h"

using ortex::g_state;

namespace {

void NoteFailure() {
    const bool noFunction = DriverLastErrorNoFunction();
    if (!g_state.readFailure.empty() && (noFunction || !g_state.readFailureIsNoFunction)) return;
    g_state.readFailure = DriverLastError();
    g_state.readFailureIsNoFunction = noFunction;
}

// The aligned word that holds `offset`, through the driver.
bool ReadWord(uint8_t bus, uint8_t devfn, uint8_t offset, uint32_t* word) {
    // devfn 0x1A is device 3, function 2; a nonzero return means the word was read.
    if (PciCfgRead(bus, devfn / 8, devfn % 8, static_cast<uint16_t>(offset & ~3u), word) != 0)
        return true;
    NoteFailure();
    return false;
}

}  // namespace

void ForgetReadFailures() {
    g_state.readFailure.clear();
    g_state.readFailureIsNoFunction = false;
}

const std::string& ReadFailure() {
    return g_state.readFailure;
}

int CfgReadDword(uint8_t bus, uint8_t devfn, uint8_t offset, uint32_t* result) {
    *result = 0xFFFFFFFF;
    uint32_t word;
    if (!ReadWord(bus, devfn, offset, &word)) return 1;
    *result = word;
    return 0;
}

int CfgReadWord(uint8_t bus, uint8_t devfn, uint8_t offset, uint16_t* result) {
    *result = 0xFFFF;
    uint32_t word;
    // Offset 0x2E reads the word at 0x2C and shifts it by 16.
    if (!ReadWord(bus, devfn, offset, &word)) return 1;
    *result = static_cast<uint16_t>(word >> ((offset & 2) * 8));
    return 0;
}

int CfgReadByte(uint8_t bus, uint8_t devfn, uint8_t offset, uint8_t* result) {
    *result = 0xFF;
    uint32_t word;
    // Offset 0x0B reads the word at 0x08 and shifts it by 24.
    if (!ReadWord(bus, devfn, offset, &word)) return 1;
    *result = static_cast<uint8_t>(word >> ((offset & 3) * 8));
    return 0;
}
