// SPDX-License-Identifier: MIT
// What the library asks of the operating system, in the shape the Windows calls
// give it. One implementation per platform: on Windows the Windows calls
// themselves; on Linux the monotonic clock, and the driver layer for the registry
// and the version.
#pragma once

#include <cstdint>

#include "tarvex_registry.h"

// The OS version record as Windows' wide-character version query fills it.
struct OsVersionInfo {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char16_t szCSDVersion[128];
};
static_assert(sizeof(OsVersionInfo) == 276);

// Fills the version fields of `info`, whose size field the caller has set.
// False when the size field is not that of the record.
bool OsGetVersion(OsVersionInfo& info);

// The high-resolution performance counter and its ticks per second.
bool OsQueryPerformanceCounter(int64_t& count);
bool OsQueryPerformanceFrequency(int64_t& frequency);

// The registry, read-only: what Windows keeps for the devices it enumerated. On
// Linux the driver layer serves it: a simulated machine's, or one generated from
// sysfs.
using OsRegKey = const void*;
constexpr uint32_t kHkeyLocalMachine = TARVEX_HKEY_LOCAL_MACHINE;
constexpr uint32_t kHkeyDynData = TARVEX_HKEY_DYN_DATA;
constexpr uint32_t kKeyRead = TARVEX_KEY_READ;

// Opens `path` below a root for reading; other access than kKeyRead is refused.
bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key);

// The name of subkey `index` into room for `capacity` units with its terminating
// zero; false past the last subkey or when the name does not fit.
bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity);

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count);

// Value `index`: its name into room for `nameCapacity` units with its terminating
// zero, its type, and its data into room for `dataSize` bytes (set to the bytes
// written). False when there is no such value or the name or data does not fit.
bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize);

void OsRegCloseKey(OsRegKey key);
