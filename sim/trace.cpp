// SPDX-License-Identifier: MIT
#include "trace.h"

#include <algorithm>

namespace tarvexsim {
namespace {

// info: bits 0-7 card, 8 store, 9 stray, 10 violation, 16-23 value, 32-63 offset.
uint64_t Pack(const TraceEntry& e) {
    // Card 2, a store of value 0x5A at offset 0x10 packs to 0x10005A0102.
    return uint64_t{e.card & 0xFF} | uint64_t{e.store} << 8 | uint64_t{e.stray} << 9 |
           uint64_t{e.violation} << 10 | uint64_t{e.value} << 16 | uint64_t{e.offset} << 32;
}

TraceEntry Unpack(uint64_t number, uint64_t info, uint64_t time) {
    TraceEntry e;
    e.number = number;
    e.timeNs = time;
    e.card = static_cast<uint32_t>(info & 0xFF);
    e.store = (info >> 8) & 1;
    e.stray = (info >> 9) & 1;
    e.violation = (info >> 10) & 1;
    e.value = static_cast<uint8_t>(info >> 16);
    e.offset = static_cast<uint32_t>(info >> 32);
    return e;
}

}  // namespace

void AppendTrace(const SharedState& state, const TraceEntry& entry) {
    // Each caller gets its own number; relaxed order is enough because the slot's sequence, not
    // this counter, publishes the entry.
    const uint64_t n = state.header().traceNext.fetch_add(1, std::memory_order_relaxed);
    TraceSlot& slot = state.slot(n);
    // Odd while the fields change, even once they are whole: entry 5 stores 11, then 12.
    slot.sequence.store(2 * n + 1, std::memory_order_relaxed);
    // Keeps the odd mark ahead of the fields: a reader that picks up a new field then finds the
    // sequence changed on its second look.
    std::atomic_thread_fence(std::memory_order_release);
    slot.info.store(Pack(entry), std::memory_order_relaxed);
    slot.time.store(entry.timeNs, std::memory_order_relaxed);
    slot.sequence.store(2 * n + 2, std::memory_order_release);
}

std::vector<TraceEntry> ReadTrace(const SharedState& state, uint64_t from) {
    const uint64_t next = state.header().traceNext.load(std::memory_order_acquire);
    const uint64_t capacity = SharedState::kTraceCapacity;
    // The comparison keeps the unsigned subtraction from wrapping while fewer than `capacity`
    // entries exist. A `from` at or past `next` gives an empty result.
    uint64_t n = std::max(from, next > capacity ? next - capacity : 0);
    std::vector<TraceEntry> out;
    for (; n < next; ++n) {
        const TraceSlot& slot = state.slot(n);
        const uint64_t before = slot.sequence.load(std::memory_order_acquire);
        if (before != 2 * n + 2) continue;  // being written, or already overwritten
        const uint64_t info = slot.info.load(std::memory_order_relaxed);
        const uint64_t time = slot.time.load(std::memory_order_relaxed);
        // Keeps the second sequence load after both field reads; a mismatch drops the entry, so
        // the returned numbers can have gaps.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) != before) continue;
        out.push_back(Unpack(n, info, time));
    }
    return out;
}

}  // namespace tarvexsim
