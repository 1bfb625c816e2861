#include "os_services.h"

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
