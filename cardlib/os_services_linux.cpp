#include <time.h>

#include "os_services.h"
#include "zyndrvx_ext.h"

static_assert(kHkeyLocalMachine == ZYNDRVX_HKEY_LOCAL_MACHINE &&
              kHkeyDynData == ZYNDRVX_HKEY_DYN_DATA);

bool OsGetVersion(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    ZynDrvXOsVersion version{};
    version.size = sizeof version;
    if (ZynDrvXGetOsVersion(&version) == 0) return false;
    info.dwMajorVersion = version.major;
    info.dwMinorVersion = version.minor;
    info.dwBuildNumber = version.build;
    info.dwPlatformId = version.platformId;
    info.szCSDVersion[0] = u'\0';
    return true;
}

// The counter counts nanoseconds of CLOCK_MONOTONIC.
bool OsQueryPerformanceCounter(int64_t& count) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    count = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}

bool OsQueryPerformanceFrequency(int64_t& frequency) {
    frequency = 1000000000;
    return true;
}

bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key) {
    if (access != kKeyRead) return false;
    ZynDrvXRegKey found = nullptr;
    if (ZynDrvXRegOpenKey(root, path, &found) == 0) return false;
    key = found;
    return true;
}

bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity) {
    return ZynDrvXRegEnumKey(static_cast<ZynDrvXRegKey>(key), index, name, capacity) != 0;
}

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count) {
    uint32_t subkeys = 0;
    return ZynDrvXRegQueryInfoKey(static_cast<ZynDrvXRegKey>(key), &subkeys, &count) != 0;
}

bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    return ZynDrvXRegEnumValue(static_cast<ZynDrvXRegKey>(key), index, name, nameCapacity, &type,
                               data, &dataSize) != 0;
}

// The driver layer's keys need no closing.
void OsRegCloseKey(OsRegKey) {}
