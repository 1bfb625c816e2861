// SPDX-License-Identifier: MIT
// PCI discovery: the OS kind and one scan of the bus tree per process.
#pragma once

#include <cstdint>
#include <string>

#include "device_records.h"

// Sets the state's osKind; on the first call in the process also starts the driver,
// scans the tree from bus 0, then the trees of the other root buses the platform
// reports (as siblings of rootBus), and removes the driver again.
void PrepareDiscovery();

// PrepareDiscovery, but when it builds the tree each record copies only the first
// 64 bytes of configuration space, the header (the rest of `config` and
// `configWords` stays zero): every field but those is as PrepareDiscovery makes it.
void PrepareHeaderDiscovery();

// Whether the tree has been built in this process.
bool TreeBuilt();

// Why the scan found no function, in the driver layer's words; "" when it found some.
const std::string& ScanError();

// Sets osKind from the OS version; it keeps its value when the query fails.
void DetectOsKind();

// The OS kind for a version; `previous` is kept for versions below 5 with a minor
// version up to 89.
int32_t OsKindFromVersion(uint32_t major, uint32_t minor, int32_t previous);

// Scans bus b and the buses behind its bridges; returns the highest bus number in
// b's subtree. A bus number is scanned at most once per tree.
int ScanBus(BusRecord& b);

// Reads `count` BARs of r from BAR0 on into r.bar.
void ReadBars(DeviceRecord& r, int count);
