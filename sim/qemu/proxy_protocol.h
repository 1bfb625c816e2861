// SPDX-License-Identifier: MIT
// The messages of QEMU's x-pci-proxy-dev, through which a process serves one PCI
// function to a virtual machine: a header, then `size` bytes of data; descriptors
// may come along (guest memory, interrupt eventfds). Little endian, x86-64 layout.
#pragma once

#include <cstdint>

namespace tarvexqemu {

enum class ProxyCommand : int32_t {
    SyncSystemMemory = 0,  // no reply
    Reply = 1,
    ConfigWrite = 2,
    ConfigRead = 3,
    BarWrite = 4,
    BarRead = 5,
    SetIrqFd = 6,  // no reply
    DeviceReset = 7,
};

struct ProxyHeader {
    int32_t command;
    uint32_t padding;
    uint64_t size;  // of the data that follows
};
static_assert(sizeof(ProxyHeader) == 16);

struct ConfigAccess {
    uint32_t address;  // offset in configuration space
    uint32_t value;
    int32_t length;  // 1, 2 or 4 bytes
};
static_assert(sizeof(ConfigAccess) == 12);

struct BarAccess {
    uint64_t address;  // guest-physical
    uint64_t value;
    uint32_t size;  // bytes of the guest's access
    bool memory;
    uint8_t padding[3];
};
static_assert(sizeof(BarAccess) == 24);

// The most descriptors one message brings.
constexpr int kMaxDescriptors = 8;

}  // namespace tarvexqemu
