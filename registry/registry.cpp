// SPDX-License-Identifier: MIT
#include "registry.h"

namespace tarvexreg {
namespace {

// Only a to z change, so "Pci" and "PCI" meet in one entry while accented letters that differ in
// case stay apart.
std::u16string Fold(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return folded;
}

}  // namespace

// Takes the tree apart with a list on the heap instead of nested destructor calls, so a very deep
// tree can't exhaust the stack.
RegistryKey::~RegistryKey() {
    std::vector<std::unique_ptr<RegistryKey>> doomed;
    for (auto& [folded, child] : children_) doomed.push_back(std::move(child));
    while (!doomed.empty()) {
        std::unique_ptr<RegistryKey> key = std::move(doomed.back());
        doomed.pop_back();
        for (auto& [folded, child] : key->children_) doomed.push_back(std::move(child));
        // The moved-from entries are null. Were they left here, this key's own destructor would
        // put them on its list and dereference them.
        key->children_.clear();
    }
}

RegistryKey& RegistryKey::Child(std::u16string_view name) {
    auto& slot = children_[Fold(name)];
    // The first spelling stays: after Child(u"Pci"), Child(u"PCI") returns the key made as "Pci".
    if (!slot) slot = std::make_unique<RegistryKey>(std::u16string(name));
    return *slot;
}

const RegistryKey* RegistryKey::FindChild(std::u16string_view name) const {
    const auto it = children_.find(Fold(name));
    return it == children_.end() ? nullptr : it->second.get();
}

const RegistryKey* RegistryKey::ChildAt(size_t index) const {
    if (index >= children_.size()) return nullptr;
    // order_ caches the map's iteration order, so a walk over all indexes builds it once. Equal
    // sizes count as up to date, which holds while children are only added; removing one and
    // adding another would leave stale pointers.
    if (order_.size() != children_.size()) {
        order_.clear();
        for (const auto& [folded, child] : children_) order_.push_back(child.get());
    }
    return order_[index];
}

void RegistryKey::SetValue(RegistryValue value) {
    // For a known name emplace keeps the old position, so the value is replaced in place and its
    // index doesn't move. A new name gets the position that push_back fills next. The name is
    // folded before value is moved from.
    const auto [at, fresh] = valueAt_.emplace(Fold(value.name), values_.size());
    if (fresh)
        values_.push_back(std::move(value));
    else
        values_[at->second] = std::move(value);
}

Registry::Registry()
    : localMachine_(std::make_unique<RegistryKey>(u"HKEY_LOCAL_MACHINE")),
      dynData_(std::make_unique<RegistryKey>(u"HKEY_DYN_DATA")) {}

RegistryKey* Registry::Root(uint32_t root) {
    return root == TARVEX_HKEY_LOCAL_MACHINE ? localMachine_.get()
           : root == TARVEX_HKEY_DYN_DATA    ? dynData_.get()
                                             : nullptr;
}

const RegistryKey* Registry::Root(uint32_t root) const {
    return const_cast<Registry*>(this)->Root(root);
}

// An empty path finds the starting key itself.
const RegistryKey* Registry::Find(const RegistryKey& from, std::u16string_view path) {
    const RegistryKey* key = &from;
    while (key != nullptr && !path.empty()) {
        const size_t cut = path.find(u'\\');
        const std::u16string_view part = path.substr(0, cut);
        if (part.empty()) return nullptr;  // "a\\b" or a leading or trailing backslash
        key = key->FindChild(part);
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
        // Without this test "a\" would end the loop with key at "a" and count as found.
        if (cut != std::u16string_view::npos && path.empty()) return nullptr;
    }
    return key;
}

// Empty parts are skipped here, so "\a\\b\" makes a and then b, though Find refuses that spelling.
RegistryKey& Registry::Create(RegistryKey& from, std::u16string_view path) {
    RegistryKey* key = &from;
    while (!path.empty()) {
        const size_t cut = path.find(u'\\');
        const std::u16string_view part = path.substr(0, cut);
        if (!part.empty()) key = &key->Child(part);
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
    }
    return *key;
}

// Writes the low byte first and ends with a two-byte terminator that counts in the size: "A"
// becomes 41 00 00 00.
std::vector<uint8_t> TextData(std::u16string_view text) {
    std::vector<uint8_t> data;
    data.reserve(2 * text.size() + 2);
    for (char16_t c : text) {
        data.push_back(static_cast<uint8_t>(c));
        data.push_back(static_cast<uint8_t>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

// On failure badAt is the offset of the first byte of the bad sequence, and out holds the text
// decoded before it. After success badAt has no meaning.
bool DecodeUtf8(std::string_view utf8, std::u16string& out, size_t& badAt) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        const size_t n = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
        badAt = i;
        if (n == 0 || i + n > utf8.size()) return false;
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, n is 3 and the mask
        // 0x0F, so cp goes from 2 to 0x82 to 0x20AC.
        uint32_t cp = n == 1 ? b : b & (0x7Fu >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<uint8_t>(utf8[i + k]);
            if ((c >> 6) != 2) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // The shortest form only (an overlong one could hide a backslash), and no
        // surrogates or code points past U+10FFFF.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n;
        // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return true;
}

std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    size_t badAt;
    if (DecodeUtf8(utf8, out, badAt)) return out;
    // Text that isn't valid UTF-8 is widened byte by byte, so the caller gets a string and no
    // error.
    return std::u16string(utf8.begin(), utf8.end());
}

}  // namespace tarvexreg
