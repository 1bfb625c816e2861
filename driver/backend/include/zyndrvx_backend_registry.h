// SPDX-License-Identifier: MIT
// The backend table's registry calls over a registry held in memory, for the
// backends that keep one: the sysfs backend's generated registry and a simulated
// machine's. A key handed out is the registry's own key, valid while the registry
// lives.
#pragma once

#include "registry_access.h"
#include "zyndrvx_backend.h"

namespace zyndrvx {

inline const tarvexreg::RegistryKey& InMemoryKey(ZynDrvXRegKey key) {
    return *reinterpret_cast<const tarvexreg::RegistryKey*>(key);
}

inline int InMemoryOpenKey(const tarvexreg::Registry& registry, uint32_t root,
                           const ZynDrvXChar* path, ZynDrvXRegKey* key) {
    const tarvexreg::RegistryKey* found = tarvexreg::OpenRegistryKey(registry, root, path);
    if (found == nullptr) return 0;
    *key = reinterpret_cast<ZynDrvXRegKey>(found);
    return 1;
}

inline int InMemoryEnumKey(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                           uint32_t capacity) {
    return tarvexreg::EnumRegistryKey(InMemoryKey(key), index, name, capacity) ? 1 : 0;
}

inline int InMemoryQueryInfoKey(ZynDrvXRegKey key, uint32_t* subkeys, uint32_t* values) {
    tarvexreg::CountRegistryKey(InMemoryKey(key), *subkeys, *values);
    return 1;
}

inline int InMemoryEnumValue(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                             uint32_t nameCapacity, uint32_t* type, uint8_t* data,
                             uint32_t* dataSize) {
    return tarvexreg::EnumRegistryValue(InMemoryKey(key), index, name, nameCapacity, *type, data,
                                        *dataSize)
               ? 1
               : 0;
}

}  // namespace zyndrvx
