// The real PCI bus on Windows: this build ships no kernel driver, so every call
// fails and says so; only the simulated bench (TARVEX_SIM) is driven.
#include <vector>

#include "backend.h"
#include "failure.h"

namespace zyndrvx {
namespace {

constexpr char kNoDriver[] =
    "this build of ZynDrvX32 drives only the simulated bench on Windows: there is no "
    "kernel driver for real cards; set TARVEX_SIM to a machine file";

bool Start(const Settings&) {
    return Fail("%s", kNoDriver);
}

bool ConfigRead(uint8_t, uint8_t, uint8_t, uint16_t, uint32_t*) {
    return Fail("%s", kNoDriver);
}

uint8_t* Map(uint64_t, uint64_t) {
    Fail("%s", kNoDriver);
    return nullptr;
}

void Idle() {}

std::vector<uint16_t> Functions() {
    return {};
}

std::vector<uint8_t> RootBuses() {
    return {0};
}

bool Version(OsVersion&) {
    return Fail("%s", kNoDriver);
}

const void* RegOpenKey(uint32_t, const char16_t*) {
    return nullptr;
}

bool RegEnumKey(const void*, uint32_t, char16_t*, uint32_t) {
    return false;
}

bool RegQueryInfoKey(const void*, uint32_t&, uint32_t&) {
    return false;
}

bool RegEnumValue(const void*, uint32_t, char16_t*, uint32_t, uint32_t&, uint8_t*, uint32_t&) {
    return false;
}

}  // namespace

const Backend kNoDriverBackend = {
    "none",     Start,      ConfigRead,      Idle,         Map, Idle, RootBuses, Functions, Version,
    RegOpenKey, RegEnumKey, RegQueryInfoKey, RegEnumValue,
};

}  // namespace zyndrvx
