// SPDX-License-Identifier: MIT
#include "registry_access.h"

#include <algorithm>

namespace tarvexreg {
namespace {

// Reads an in-memory registry tree for callers that own the buffers: a root and path resolve to a
// key, whose subkeys and values are then fetched by index. Names pass through one helper that
// needs room for the terminator, so a three-character name takes a capacity of 4 and a shorter
// buffer fails instead of truncating.
bool CopyName(const std::u16string& name, char16_t* out, uint32_t capacity) {
    if (out == nullptr || name.size() + 1 > capacity) return false;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = u'\0';
    return true;
}

}  // namespace

const RegistryKey* OpenRegistryKey(const Registry& registry, uint32_t root, const char16_t* path) {
    const RegistryKey* top = registry.Root(root);
    if (top == nullptr || path == nullptr) return nullptr;
    return Registry::Find(*top, path);
}

bool EnumRegistryKey(const RegistryKey& key, uint32_t index, char16_t* name, uint32_t capacity) {
    const RegistryKey* child = key.ChildAt(index);
    return child != nullptr && CopyName(child->name(), name, capacity);
}

void CountRegistryKey(const RegistryKey& key, uint32_t& subkeys, uint32_t& values) {
    subkeys = static_cast<uint32_t>(key.ChildCount());
    values = static_cast<uint32_t>(key.values().size());
}

bool EnumRegistryValue(const RegistryKey& key, uint32_t index, char16_t* name,
                       uint32_t nameCapacity, uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    if (index >= key.values().size()) return false;
    const RegistryValue& v = key.values()[index];
    // dataSize enters as the capacity of data in bytes. The name is copied first, so a false
    // return for the data can leave it filled in.
    if (!CopyName(v.name, name, nameCapacity) || data == nullptr || v.data.size() > dataSize)
        return false;
    type = v.type;
    std::copy(v.data.begin(), v.data.end(), data);
    dataSize = static_cast<uint32_t>(v.data.size());
    return true;
}

}  // namespace tarvexreg
