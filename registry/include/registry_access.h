// SPDX-License-Identifier: MIT
// Read-only calls on a Registry in the shape of the Windows registry functions the
// card library uses: open a key by path, enumerate its subkeys and values into the
// caller's buffers. Keys stay valid as long as the registry.
#pragma once

#include <cstdint>

#include "registry.h"

namespace tarvexreg {

// The key at `path` below root HKEY_LOCAL_MACHINE or HKEY_DYN_DATA; null when there
// is none.
const RegistryKey* OpenRegistryKey(const Registry& registry, uint32_t root, const char16_t* path);

// The name of subkey `index` into room for `capacity` units with its terminating
// zero; false past the last subkey or when the name does not fit.
bool EnumRegistryKey(const RegistryKey& key, uint32_t index, char16_t* name, uint32_t capacity);

void CountRegistryKey(const RegistryKey& key, uint32_t& subkeys, uint32_t& values);

// Value `index`: its name into room for `nameCapacity` units with its terminating
// zero, its type, and its data into room for `dataSize` bytes (set to the bytes
// written). False when there is no such value or the name or data does not fit.
bool EnumRegistryValue(const RegistryKey& key, uint32_t index, char16_t* name,
                       uint32_t nameCapacity, uint32_t& type, uint8_t* data, uint32_t& dataSize);

}  // namespace tarvexreg
