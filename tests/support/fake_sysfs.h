// SPDX-License-Identifier: MIT
// A fake /sys/bus/pci/devices tree of plain files in a temporary folder, for running
// the real driver layer against: config, resource, resourceN and the attributes
// (vendor, device, revision, class, subsystem_*, irq, and a bridge's
// secondary_bus_number and subordinate_bus_number) per function. Every user may
// read it, as sysfs, but for what a test closes.
//
//   FakeSysfs sys;
//   sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
//   sys.Add("00:1e.0").Ids(0x8086, 0x244e).Class(0x060400).Header(1).Buses(0, 1, 1);
//   sys.Add("01:00.0").Ids(0x534e, 0x0101).MemBar(0, 0xfe000000, 0x400000);
//   sys.Add("01:00.0").Behind(sys.Add("00:1e.0"));  // nested as the kernel nests it
//   sys.Use();  // ZYNDRVX_ROOT, then InitializeZynDrvX() to take it
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

class FakeSysfs;

// One PCI function; every setter rewrites its files at once.
class Function {
  public:
    Function(FakeSysfs& owner, std::string address);

    Function& Ids(uint16_t vendor, uint16_t device);
    Function& Class(uint32_t classCode);  // base class, subclass, programming interface
    Function& Revision(uint8_t revision);
    Function& Header(uint8_t headerType);  // the whole byte, bit 7 included
    Function& Command(uint16_t command);
    Function& Subsystem(uint16_t vendor, uint16_t device);
    Function& Interrupt(uint8_t pin, uint8_t line);
    Function& Buses(uint8_t primary, uint8_t secondary, uint8_t subordinate);
    Function& Dword(uint8_t offset, uint32_t value);
    Function& Fill(uint8_t byte);       // every configuration byte
    Function& ConfigSize(size_t size);  // bytes the config file holds (default 256)
    // Mode 0600 on the config file, as root may set it: other users cannot read it.
    Function& CloseConfig();
    // Mode 0666 on resourceN: every user may map the BAR.
    Function& OpenResource(int index);

    // An assigned BAR: its register and line `index` of the resource file, and a
    // resourceN file that holds the BAR from the start of its page. A memory BAR
    // also switches the function's memory decoding on (Command bit 1).
    Function& MemBar(int index, uint64_t start, uint64_t length);
    Function& IoBar(int index, uint64_t start, uint64_t length);

    // Puts this function behind a bridge as the kernel nests it: its folder moves
    // into the bridge's (the bridge's into sys/devices/pci0000:BB first), and
    // devices/ links to it. Nest from the top down.
    Function& Behind(Function& bridge);

    const std::string& address() const { return address_; }
    std::string Dir() const;

  private:
    void Write() const;
    void MoveInto(const std::string& parent);

    FakeSysfs& owner_;
    std::string address_;
    std::string nested_;  // the folder devices/ links to, once nested
    std::vector<uint8_t> config_;
    struct Resource {
        uint64_t start = 0, end = 0, flags = 0;
    };
    Resource resources_[7];
};

class FakeSysfs {
  public:
    FakeSysfs();
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    // A function at "BB:DD.F" (domain 0); the same object for the same address.
    Function& Add(const std::string& address);

    // A root bus the platform reports: sys/devices/pci0000:BB.
    void Root(uint8_t bus);

    // Points ZYNDRVX_ROOT at this tree.
    void Use() const;

    const std::string& root() const { return root_; }
    std::string DevicesDir() const { return root_ + "/sys/bus/pci/devices"; }

    // The bytes of a file below the tree, e.g. File("01:00.0", "resource0").
    std::vector<uint8_t> File(const std::string& address, const std::string& name) const;

  private:
    std::string root_;
    std::map<std::string, std::unique_ptr<Function>> functions_;
};

}  // namespace fake
