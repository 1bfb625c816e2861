// SPDX-License-Identifier: MIT
// Whether a PCI-to-PCI bridge passes a memory BAR on to the bus behind it, as its
// type-1 header says. A bridge that does not leaves the card behind it reading all
// zeros or all ones, so the Linux backend and the simulator both refuse to map such a
// card, in these words.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pci_config_space.h"

namespace pcibridge {

// The bytes of a header from offset 0 that the check reads.
constexpr size_t kHeaderBytes = PCICFG_PREFETCH_LIMIT_UPPER + 4;

struct Window {
    uint64_t first;
    uint64_t last;

    bool Empty() const { return first > last; }
    bool Holds(uint64_t from, uint64_t to) const { return !Empty() && first <= from && to <= last; }
};

inline uint32_t Word(const uint8_t* config, size_t offset, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= uint32_t{config[offset + i]} << (8 * i);
    return v;
}

inline uint64_t WindowAddress(uint32_t reg) {
    return uint64_t{reg & PCICFG_WINDOW_ADDRESS_MASK} << PCICFG_WINDOW_SHIFT;
}

inline Window MemoryWindow(const uint8_t* config) {
    return {WindowAddress(Word(config, PCICFG_MEMORY_BASE, 2)),
            WindowAddress(Word(config, PCICFG_MEMORY_LIMIT, 2)) + (PCICFG_WINDOW_GRANULE - 1)};
}

inline Window PrefetchWindow(const uint8_t* config) {
    const uint32_t base = Word(config, PCICFG_PREFETCH_BASE, 2);
    const uint32_t limit = Word(config, PCICFG_PREFETCH_LIMIT, 2);
    Window w{WindowAddress(base), WindowAddress(limit) + (PCICFG_WINDOW_GRANULE - 1)};
    if ((base & PCICFG_WINDOW_TYPE_MASK) == PCICFG_WINDOW_TYPE_64) {
        w.first |= uint64_t{Word(config, PCICFG_PREFETCH_BASE_UPPER, 4)} << 32;
        w.last |= uint64_t{Word(config, PCICFG_PREFETCH_LIMIT_UPPER, 4)} << 32;
    }
    return w;
}

inline std::string Range(uint64_t first, uint64_t last) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%" PRIx64 "-0x%" PRIx64, first, last);
    return text;
}

// Why the bridge `name`, whose header `config` holds at least kHeaderBytes, does not
// forward BAR`index` at [first, last]: "the bridge NAME above it does not forward
// memory (...)"; "" when it does.
inline std::string NotForwarded(const std::string& name, const uint8_t* config, int index,
                                uint64_t first, uint64_t last) {
    const std::string head = "the bridge " + name + " above it does not forward memory (";
    if ((Word(config, PCICFG_COMMAND, 2) & PCICFG_COMMAND_MEMORY) == 0)
        return head + "its memory decoding is off, Command register bit 1 is clear)";
    const bool subtractive = Word(config, PCICFG_CLASS + 1, 2) == PCICFG_CLASS_PCI_BRIDGE &&
                             config[PCICFG_CLASS] == PCICFG_PROGIF_SUBTRACTIVE;
    const Window memory = MemoryWindow(config);
    const Window prefetch = PrefetchWindow(config);
    if (subtractive || memory.Holds(first, last) || prefetch.Holds(first, last)) return "";
    const std::string bar = "BAR" + std::to_string(index) + " " + Range(first, last);
    if (memory.Empty() && prefetch.Empty()) return head + "its memory windows are empty)";
    if (prefetch.Empty())
        return head + "its memory window " + Range(memory.first, memory.last) + " does not hold " +
               bar + ")";
    if (memory.Empty())
        return head + "its memory window is empty and its prefetchable window " +
               Range(prefetch.first, prefetch.last) + " does not hold " + bar + ")";
    return head + "its memory window " + Range(memory.first, memory.last) +
           " and prefetchable window " + Range(prefetch.first, prefetch.last) + " do not hold " +
           bar + ")";
}

}  // namespace pcibridge
