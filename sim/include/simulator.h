// SPDX-License-Identifier: MIT
// The simulated machine of this process: a PC described by a machine file, whose
// configuration space the driver layer reads and whose TARVEX cards it maps. One
// instance per process; its cards' state is shared with every other process on the
// same machine file unless it is loaded with private state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"
#include "sim_api.h"
#include "trace_entry.h"

namespace tarvexreg {
class Registry;
}

namespace tarvexsim {

struct MachineOptions {
    bool privateState = false;  // cards' state of this process alone
    std::string stateDir;       // the folder of shared state, which only its user may write to
    std::string pciIds;         // the PCI ID database for generated registries; "" standard
};

struct CardCounters {
    uint64_t accesses = 0;
    uint64_t stray = 0;       // loads and stores at offsets that are no register
    uint64_t violations = 0;  // kind 2: accesses sooner than the card allows
};

// Whether a card is there for the machine's programs. Power-on puts every card back.
enum CardPresence : uint64_t {
    kCardPresent = 0,
    // Its function has left the bus: configuration reads find no function there,
    // the function list leaves it out and its window cannot be mapped again.
    kCardUnplugged = 1,
    // It is there but answers nothing: configuration space and registers read all
    // ones, as a PCI bus gives for a read that no device takes.
    kCardNotAnswering = 2,
};

// One card as it stands, read without touching its registers.
struct CardSnapshot {
    std::array<uint8_t, 6> latches{};
    std::array<uint8_t, 6> ports{};   // what a load of each port returns now
    std::array<uint8_t, 6> inputs{};  // the levels on each port's input lines
    uint8_t direction = 0;            // what a load of register 6 returns
    uint8_t status = 0;               // what a load of register 255 returns
    CardCounters counters;
};

class TARVEXSIM_API Machine {
  public:
    // Loads the machine file on the first call in the process; later calls with the
    // same file return the same machine, another file is refused. Null with a reason
    // on failure.
    static Machine* Load(const std::string& path, const MachineOptions& options,
                         std::string& error);

    // The machine loaded in this process, or null.
    static Machine* Active();

    // Attaches this process again when its state is no longer the bench's (another
    // process replaced, removed or cut its file): to the state now under its name,
    // made from power-on when there is none; `moved` says whether it did. Every load
    // of a loaded machine does this first. False, with a reason, when it cannot.
    bool KeepOnBench(bool& moved, std::string& error);

    const MachineDesc& desc() const;

    // The machine's registry: its .reg file, or entries generated from its PCI
    // functions as its version of Windows lists them (at the first call).
    const tarvexreg::Registry& registry() const;

    // Whether a function sits at that address.
    bool HasFunction(uint8_t bus, uint8_t device, uint8_t function) const;

    // The 32-bit word at a configuration offset (a multiple of 4, below 256).
    bool ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t& value,
                    std::string& error) const;

    // A window inside the BAR0 window of a card, mapped without access rights so that
    // every byte access through card/include/tarvex_mmio.h reaches the card model. One mapping
    // per card, handed out again on later requests; never unmapped. The driver layer
    // refuses an empty window and one past the end of the address space before it
    // asks; whatever is asked, what comes back lies inside a card's window.
    uint8_t* Map(uint64_t length, uint64_t physAddr, std::string& error);

    // One register access that comes from outside this process's windows (a card
    // served to a virtual machine), through the same model, state and trace as the
    // windows' accesses: a byte at `offset` of the card's window. What a load
    // returns; a store returns 0.
    uint8_t Access(size_t card, uint32_t offset, bool store, uint8_t value);

    // `card` indexes desc().cards.
    CardSnapshot Card(size_t card) const;
    // The card as power-on leaves it, its counters at zero, whatever it holds now:
    // where a trace of its accesses starts.
    CardSnapshot PowerOnCard(size_t card) const;

    // The levels on the input lines of connector 1 (J6) or 2 (J8), ports A, B, C.
    // False when there is no such card or connector.
    bool SetInputs(size_t card, int connector, const std::array<uint8_t, 3>& levels);

    // Every card back to power-on state and input levels, its counters at zero, and
    // present.
    void PowerOn();

    // For every process on the machine, until power-on. False when there is no such
    // card.
    bool SetPresence(size_t card, CardPresence presence);
    CardPresence Presence(size_t card) const;

    std::vector<TraceEntry> Trace(uint64_t from = 0) const;
    uint64_t TraceNext() const;  // the number the next access will get

    // The file of the shared state, or "" for private state.
    std::string StatePath() const;

    // The smallest cost of one emulated access that this process has seen; see
    // docs/simulator.md on the timing of 494f cards.
    uint64_t AccessOverheadNs() const;

    // Times one emulated access that does nothing: the kernel's fault round trip now.
    uint64_t TimeEmptyAccessNs() const;

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

  private:
    Machine() = default;
    struct Impl;
    Impl* impl_ = nullptr;  // lives as long as the process, as do the windows
};

}  // namespace tarvexsim

namespace tarvexsim {

// The file of a machine file's shared state in a folder of shared state.
TARVEXSIM_API std::string SharedStatePath(const std::string& stateDir,
                                          const std::string& machinePath);

}  // namespace tarvexsim
