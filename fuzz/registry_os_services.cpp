// SPDX-License-Identifier: MIT
// The operating system's registry over one held in memory, so that the fuzzer
// drives the registry pass with registries of its own; the platform's clock serves.
#include "registry_os_services.h"

#include "os_services.h"
#include "registry_access.h"

namespace {

// Not owned: a registry given to UseRegistry must outlive every key opened from it, or be replaced
// by null first.
const tarvexreg::Registry* s_registry = nullptr;

const tarvexreg::RegistryKey* Key(OsRegKey key) {
    return static_cast<const tarvexreg::RegistryKey*>(key);
}

}  // namespace

void UseRegistry(const tarvexreg::Registry* registry) {
    s_registry = registry;
}

bool OsGetVersion(OsVersionInfo&) {
    return false;
}

bool OsRegOpenKey(uint32_t root, const char16_t* path, uint32_t access, OsRegKey& key) {
    // Only read access is served; a caller asking for more fails to open the key.
    if (s_registry == nullptr || access != kKeyRead) return false;
    // The handle is the address of the key inside the registry, which Key() casts back. Nothing is
    // allocated for it, so OsRegCloseKey has nothing to release.
    key = tarvexreg::OpenRegistryKey(*s_registry, root, path);
    return key != nullptr;
}

bool OsRegEnumKey(OsRegKey key, uint32_t index, char16_t* name, uint32_t capacity) {
    return key != nullptr && tarvexreg::EnumRegistryKey(*Key(key), index, name, capacity);
}

bool OsRegQueryValueCount(OsRegKey key, uint32_t& count) {
    if (key == nullptr) return false;
    // CountRegistryKey gives both counts at once; the number of subkeys is dropped.
    uint32_t subkeys = 0;
    tarvexreg::CountRegistryKey(*Key(key), subkeys, count);
    return true;
}

bool OsRegEnumValue(OsRegKey key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                    uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    return key != nullptr &&
           tarvexreg::EnumRegistryValue(*Key(key), index, name, nameCapacity, type, data, dataSize);
}

void OsRegCloseKey(OsRegKey) {}
