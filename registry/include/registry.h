// SPDX-License-Identifier: MIT
// A Windows registry held in memory, read-only to the card library: what a
// simulated machine's .reg file holds, or entries generated from PCI functions as
// Windows lists them. Names are UTF-16 and compared without regard to ASCII case, as
// Windows does; subkeys enumerate in that order, values in the order written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarvex_registry.h"

namespace tarvexreg {

struct RegistryValue {
    std::u16string name;  // "" for the default value
    uint32_t type = TARVEX_REG_NONE;
    std::vector<uint8_t> data;
};

class RegistryKey {
  public:
    explicit RegistryKey(std::u16string name) : name_(std::move(name)) {}
    // Takes the tree below apart level by level, so that a deep one cannot exhaust
    // the stack.
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    const std::u16string& name() const { return name_; }

    // The subkey of that name, made when absent.
    RegistryKey& Child(std::u16string_view name);
    const RegistryKey* FindChild(std::u16string_view name) const;
    // Subkey `index` in enumeration order, or null past the last; O(1), so that
    // enumerating every subkey by index is linear.
    const RegistryKey* ChildAt(size_t index) const;
    size_t ChildCount() const { return children_.size(); }

    // Replaces a value of the same name.
    void SetValue(RegistryValue value);
    const std::vector<RegistryValue>& values() const { return values_; }

  private:
    std::u16string name_;
    std::map<std::u16string, std::unique_ptr<RegistryKey>> children_;  // by folded name
    // The children in enumeration order, listed again after a child was added
    // (children are never removed, so a list as long as the map is current).
    mutable std::vector<const RegistryKey*> order_;
    std::vector<RegistryValue> values_;
    std::unordered_map<std::u16string, size_t> valueAt_;  // by folded name
};

class Registry {
  public:
    Registry();

    // The root of HKEY_LOCAL_MACHINE or HKEY_DYN_DATA; null for any other handle.
    RegistryKey* Root(uint32_t root);
    const RegistryKey* Root(uint32_t root) const;

    // The key at a backslash-separated path below `from`; null when there is none.
    static const RegistryKey* Find(const RegistryKey& from, std::u16string_view path);
    // The key at that path, made with every key above it when absent.
    static RegistryKey& Create(RegistryKey& from, std::u16string_view path);

  private:
    std::unique_ptr<RegistryKey> localMachine_;
    std::unique_ptr<RegistryKey> dynData_;
};

// A text value's data: UTF-16LE with its terminating zero.
std::vector<uint8_t> TextData(std::u16string_view text);

// UTF-8 as UTF-16; false at the first sequence that is not UTF-8 (also an overlong
// form, a surrogate or a code point past U+10FFFF), whose offset is then in `badAt`.
bool DecodeUtf8(std::string_view utf8, std::u16string& out, size_t& badAt);

// UTF-8 as UTF-16, for names built in code; text that is not UTF-8 is taken as
// Latin-1.
std::u16string Utf16(std::string_view utf8);

}  // namespace tarvexreg
