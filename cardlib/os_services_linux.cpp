#include "os_services.h"

#include <time.h>

bool OsGetVersion(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    // Linux takes the registry layout of Vista and later, so it reports that family:
    // 6.2, build 9200, NT platform, the version Windows reports to programs that
    // declare no newer one.
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 2;
    info.dwBuildNumber = 9200;
    info.dwPlatformId = 2;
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
