// What the library asks of the operating system, in the shape the Windows calls
// give it. One implementation per platform.
#pragma once

#include <cstdint>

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
