// SPDX-License-Identifier: MIT
// A PC's PCI functions as captured from a live machine or read from an lspci dump,
// and the machine file that lets the simulator run as that PC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine.h"
#include "sim_api.h"

namespace tarvexsim {

struct CapturedFunction {
    PciAddress address;
    std::vector<uint8_t> config;  // from offset 0, as much as could be read (a multiple of 4)
    std::optional<int> cardId;    // a TARVEX card's ID, where its register 6 could be read
};

struct CapturedMachine {
    std::string origin;  // what it was captured from, for the file's first line
    OsVersion os{6, 2, 2};
    std::vector<uint8_t> rootBuses{0};
    std::vector<CapturedFunction> functions;
};

// The machine file: every function with its raw configuration dwords, TARVEX cards
// as [[card]] entries.
TARVEXSIM_API std::string MachineFileText(const CapturedMachine& machine);

// An lspci -x, -xxx or -xxxx dump, also with -v, -vv or -vvv (an address line, any
// indented detail lines, then "OO: BB BB ..." lines per function; hexadecimal in
// either case); `name` names it in the message. On failure false with "NAME:LINE: what
// is wrong", and `out` is left as it was.
TARVEXSIM_API bool ParseLspciDump(const std::string& text, const std::string& name,
                                  CapturedMachine& out, std::string& error);

}  // namespace tarvexsim
