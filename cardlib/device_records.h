// SPDX-License-Identifier: MIT
// The records of the PCI discovery: one DeviceRecord per function found, one
// BusRecord per bus of the tree, and the list that owns them (the library's state
// holds the one list of the process).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct BusRecord;

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

struct DeviceRecord {
    BusRecord* bus;
    DeviceRecord* nextOnBus;
    DeviceRecord* next;
    std::unique_ptr<uint8_t[]> config;  // 256 bytes, offsets 0x00-0xFF
    uint32_t devfn;
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t subVendorId;
    uint16_t subSystemId;
    uint32_t classCode;   // base class, subclass, programming interface
    uint32_t headerType;  // bit 7: multi-function
    uint32_t flags;       // bit 0: bus mastering enabled
    uint32_t irqLine;
    uint32_t bar[6];
    uint32_t romBase;
    uint32_t configWords[64];
    int32_t inRegistry;
    char description[260];
    char hardwareKey[260];
    char enumKey[260];
    Guid classGuid;
    char classGuidText[256];
    // Why part of the configuration header could not be read, in the driver layer's
    // words; "" when all of it was. The fields from what was not read are not the
    // function's registers.
    std::string headerError;
};

struct BusRecord {
    BusRecord* parent;
    BusRecord* firstChild;  // most recently added child bus
    BusRecord* nextSibling;
    DeviceRecord* bridge;
    DeviceRecord* firstDevice;
    uint8_t number;
    uint8_t primary;
    uint8_t secondary;
    uint8_t subordinate;
};

// All records in scan order. Records are never freed: the list owns them for the
// life of the process.
struct DeviceList {
    DeviceRecord* head;
    DeviceRecord* tail;
};

// The n-th record (n from 1) with these IDs in list order; none for n = 0.
DeviceRecord* FindDevice(uint16_t vendorId, uint16_t deviceId, uint32_t n);

// The first record with these IDs after `after` (from the head when null).
DeviceRecord* FindNextDevice(uint16_t vendorId, uint16_t deviceId, const DeviceRecord* after);
