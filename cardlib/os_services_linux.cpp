// SPDX-License-Identifier: MIT
// The registry and the OS version on Linux: the driver layer's.
#include "os_services.h"
#include "zyndrvx_ext.h"

// A size field that differs from the shared record's fails the call before anything is written.
bool OsGetVersion(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    ZynDrvXOsVersion version{};
    version.size = sizeof version;
    if (ZynDrvXGetOsVersion(&version) == 0) return false;
    info.dwMajorVersion = version.major;
    info.dwMinorVersion = version.minor;
    info.dwBuildNumber = version.build;
    info.dwPlatformId = version.platformId;
    // Only the first unit is set: the text reads as empty, while the other 127 units keep what the
    // caller had there.
    info.szCSDVersion[0] = u'\0';
    return true;
}

bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key) {
    if (access != kKeyRead) return false;
    // The layer fills a local, so the caller's key stays as it was when the open fails.
    ZynDrvXRegKey found = nullptr;
    if (ZynDrvXRegOpenKey(root, path, &found) == 0) return false;
    key = found;
    return true;
}

bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity) {
    return ZynDrvXRegEnumKey(static_cast<ZynDrvXRegKey>(key), index, name, capacity) != 0;
}

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count) {
    // The layer reports both counts in one call; the number of subkeys is dropped here.
    uint32_t subkeys = 0;
    return ZynDrvXRegQueryInfoKey(static_cast<ZynDrvXRegKey>(key), &subkeys, &count) != 0;
}

bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    // dataSize goes in as the room in data and comes back as the bytes written, so callers set it
    // again before each value.
    return ZynDrvXRegEnumValue(static_cast<ZynDrvXRegKey>(key), index, name, nameCapacity, &type,
                               data, &dataSize) != 0;
}

// The driver layer's keys need no closing.
void OsRegCloseKey(OsRegKey) {}
