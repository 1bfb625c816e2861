// SPDX-License-Identifier: MIT
#include <utility>

#include "backends.h"

namespace zyndrvx {
namespace {

// Stands in for a backend that cannot serve: starting, configuration reads, mapping and registry
// calls fail, and the failure text is the reason kept here. UnavailableBackend puts the name and
// reason into one shared table, so a later call also changes what earlier references show.
std::string s_why;

int Start(const ZynDrvXBackendSettings*) {
    return 0;
}

int ConfigRead(uint8_t, uint8_t, uint8_t, uint16_t, uint32_t*) {
    return ZYNDRVX_BACKEND_FAILED;
}

uint8_t* Map(uint64_t, uint64_t) {
    return nullptr;
}

void Idle() {}

uint32_t RootBuses(uint8_t* buses, uint32_t capacity) {
    // A capacity of 0 may come with a null `buses`, so the write depends on it; the count returned
    // is 1 either way.
    if (capacity > 0) buses[0] = 0;
    return 1;
}

uint32_t Functions(uint16_t*, uint32_t) {
    return 0;
}

int Version(ZynDrvXOsVersion*) {
    return 0;
}

int RegOpenKey(uint32_t, const ZynDrvXChar*, ZynDrvXRegKey*) {
    return 0;
}

int RegEnumKey(ZynDrvXRegKey, uint32_t, ZynDrvXChar*, uint32_t) {
    return 0;
}

int RegQueryInfoKey(ZynDrvXRegKey, uint32_t*, uint32_t*) {
    return 0;
}

int RegEnumValue(ZynDrvXRegKey, uint32_t, ZynDrvXChar*, uint32_t, uint32_t*, uint8_t*, uint32_t*) {
    return 0;
}

const char* Why() {
    return s_why.c_str();
}

// The entries are positional and must follow the member order of ZynDrvXBackend.
ZynDrvXBackend s_table = {
    ZYNDRVX_BACKEND_VERSION,
    "",
    Start,
    ConfigRead,
    Idle,
    Map,
    Idle,
    RootBuses,
    Functions,
    Version,
    RegOpenKey,
    RegEnumKey,
    RegQueryInfoKey,
    RegEnumValue,
    Why,
};

}  // namespace

const ZynDrvXBackend& UnavailableBackend(const char* name, std::string why) {
    // Only the pointer is kept, so `name` must outlive the table's use; the reason is moved into
    // s_why and needs no such care.
    s_table.name = name;
    s_why = std::move(why);
    return s_table;
}

}  // namespace zyndrvx
