// SPDX-License-Identifier: MIT
// A simulated PC as its machine file describes it: OS version, PCI functions and
// TARVEX cards. Plain data, checked when read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim_api.h"

namespace tarvexsim {

struct OsVersion {
    uint32_t major = 6;
    uint32_t minor = 1;
    uint32_t platformId = 2;  // 1: Windows 95/98/Me, 2: the NT family
};

struct PciAddress {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;

    uint8_t devfn() const { return static_cast<uint8_t>(device << 3 | function); }
    auto operator<=>(const PciAddress&) const = default;
};

// A bridge's memory window, its first and last address (each on a 1 MiB boundary);
// the empty one, first above last, forwards nothing.
struct BridgeWindow {
    uint32_t first = 0xFFF00000;
    uint32_t last = 0x000FFFFF;

    auto operator<=>(const BridgeWindow&) const = default;
};

// One PCI function of the machine, cards included.
struct FunctionDesc {
    PciAddress address;
    uint16_t vendorId = 0;
    uint16_t deviceId = 0;
    uint32_t classCode = 0;  // base class, subclass, programming interface
    uint8_t revision = 0;
    uint16_t subVendorId = 0;
    uint16_t subSystemId = 0;
    uint8_t headerType = 0;  // low 7 bits
    bool multifunction = false;
    uint16_t command = 0x0006;  // memory space and bus mastering enabled
    uint16_t status = 0;
    std::vector<uint32_t> bars;           // raw register values, BAR0 first
    std::array<uint8_t, 3> busNumbers{};  // primary, secondary, subordinate
    uint8_t interruptPin = 0;
    uint8_t interruptLine = 0;
    uint32_t rom = 0;
    // Bridges: the windows that forward memory to the buses behind. Without a memory
    // window in the file, the one its functions' BARs need, as firmware sets it.
    std::optional<BridgeWindow> memoryWindow;
    BridgeWindow prefetchWindow;
    std::map<uint8_t, uint32_t> config;  // raw dwords by offset, applied last
    int line = 0;                        // where the machine file describes it
};

// What is wired to one connector.
struct ConnectorDesc {
    bool loopback = false;                            // J6 port A<->J8 port A, B<->B, C<->C
    std::array<uint8_t, 3> levels{0xFF, 0xFF, 0xFF};  // input lines when nothing drives them
};

struct CardDesc {
    FunctionDesc function;  // its configuration space; BAR0 is bars[0]
    int kind = 1;           // 1: device 0x0101, 2: device 0x494F
    int cardId = 0;         // 0..3, set on the card
    uint64_t bar0 = 0;
    uint64_t windowLength = 0;    // 4 MiB for kind 1, 1 KiB for kind 2
    double writeGapUs = 1.0;      // kind 2: the gap the card needs after a write
    ConnectorDesc connectors[2];  // J6, J8
};

struct MachineDesc {
    std::string path;  // the machine file, absolute
    OsVersion os;
    std::vector<uint8_t> rootBuses{0};    // the PCI root buses the platform reports, ascending
    std::vector<FunctionDesc> functions;  // every function, cards included
    std::vector<CardDesc> cards;
    std::string registryFile;  // absolute; "" when the file names none
};

// The most a machine file may hold: a capture of a PC of 800 functions, each with all
// its 256 bytes of configuration space. A larger file is refused unread.
constexpr size_t kMostMachineFileBytes = size_t{1} << 20;

// Reads and checks a machine file. On failure returns false with one message naming
// the file, the line and what is wrong; `out` is then left as it was.
TARVEXSIM_API bool ReadMachineFile(const std::string& path, MachineDesc& out, std::string& error);

}  // namespace tarvexsim
