#include "os_services.h"

#include <time.h>

#include <cstdlib>
#include <string>

#include "simulator.h"

namespace {

// The simulated machine that TARVEX_SIM names, or null on the real one.
const tarvexsim::Machine* SimulatedMachine() {
    const char* path = std::getenv("TARVEX_SIM");
    if (path == nullptr || *path == '\0') return nullptr;
    std::string error;
    return tarvexsim::Machine::Load(path, error);
}

bool Simulated() {
    const char* path = std::getenv("TARVEX_SIM");
    return path != nullptr && *path != '\0';
}

}  // namespace

bool OsGetVersion(OsVersionInfo& info) {
    if (info.dwOSVersionInfoSize != sizeof(OsVersionInfo)) return false;
    if (Simulated()) {
        // A machine that cannot be loaded has no version either.
        const tarvexsim::Machine* machine = SimulatedMachine();
        if (machine == nullptr) return false;
        info.dwMajorVersion = machine->desc().os.major;
        info.dwMinorVersion = machine->desc().os.minor;
        info.dwBuildNumber = 0;
        info.dwPlatformId = machine->desc().os.platformId;
        info.szCSDVersion[0] = u'\0';
        return true;
    }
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
