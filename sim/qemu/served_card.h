// SPDX-License-Identifier: MIT
// One simulated card as the PCI function a virtual machine sees: its configuration
// space as the guest may write it (Command, BAR0 sized to the window, interrupt
// line), and its register window, whose every access goes to the simulator's card
// model and into a trace of offset, width and value.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "pci_config_space.h"
#include "simulator.h"

namespace tarvexqemu {

class ServedCard {
  public:
    ServedCard(tarvexsim::Machine& machine, size_t card, std::FILE* trace);

    uint32_t ConfigRead(uint32_t address, int length) const;
    void ConfigWrite(uint32_t address, uint32_t value, int length);

    // An access of `size` bytes at a guest-physical address; what a load returns.
    uint64_t BarRead(uint64_t address, uint32_t size);
    void BarWrite(uint64_t address, uint64_t value, uint32_t size);

    // Power-on: the guest's settings of configuration space are gone.
    void Reset();

  private:
    uint64_t Offset(uint64_t address) const;
    void Trace(const char* what, uint64_t offset, uint32_t size, uint64_t value) const;

    tarvexsim::Machine& machine_;
    size_t card_;
    std::FILE* trace_;
    uint32_t window_;
    std::array<uint8_t, PCICFG_SPACE_SIZE> powerOn_{};
    std::array<uint8_t, PCICFG_SPACE_SIZE> config_{};
    std::array<uint8_t, PCICFG_SPACE_SIZE> writable_{};
};

}  // namespace tarvexqemu
