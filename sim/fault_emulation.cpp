// SPDX-License-Identifier: MIT
// The part of the register emulation that every operating system shares: the table
// of windows, the decoding of a faulting access and the card model's side of it.
// It runs inside the fault handler: no allocation, lock or stdio, only atomics.
#include "fault_emulation.h"

#include <atomic>
#include <limits>

#include "fault_emulation_os.h"
#include "simulator.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"
#include "trace.h"

namespace tarvexsim {
namespace {

constexpr size_t kMaxWindows = 64;
constexpr auto kReadGapNs = static_cast<uint64_t>(TARVEX_KIND2_READ_DELAY_US * 1000.0);
// Noise in the timing of the emulation: an access short by less is not counted.
constexpr uint64_t kTimingToleranceNs = 250;

struct Window {
    std::atomic<uintptr_t> base;
    std::atomic<uintptr_t> size;
    std::atomic<uint32_t> card;
};

Window s_windows[kMaxWindows];
std::atomic<size_t> s_windowCount{0};

std::atomic<const SharedState*> s_state{nullptr};
std::atomic<const EmulatedCard*> s_cards{nullptr};
std::atomic<uint8_t*> s_probePage{nullptr};
std::atomic<uint64_t> s_overheadNs{std::numeric_limits<uint64_t>::max()};

// The emulation's cost is taken as the smallest ever seen in this process, so that a
// gap is never judged shorter than it was.
void LowerOverhead(uint64_t candidate) {
    uint64_t overhead = s_overheadNs.load(std::memory_order_relaxed);
    while (candidate < overhead &&
           !s_overheadNs.compare_exchange_weak(overhead, candidate, std::memory_order_relaxed)) {
    }
}

const Window* FindWindow(uintptr_t address) {
    const size_t n = s_windowCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i) {
        const uintptr_t base = s_windows[i].base.load(std::memory_order_relaxed);
        if (address >= base && address - base < s_windows[i].size.load(std::memory_order_relaxed))
            return &s_windows[i];
    }
    return nullptr;
}

}  // namespace

void UseCards(const SharedState* state, const EmulatedCard* cards) {
    s_state.store(state, std::memory_order_release);
    s_cards.store(cards, std::memory_order_release);
}

bool UseProbePage() {
    uint8_t* page = AddWindow(1, kCalibrationCard);
    if (page == nullptr) return false;
    s_probePage.store(page, std::memory_order_relaxed);
    for (int i = 0; i < 16; ++i) ProbeOverheadNs();
    return true;
}

Fault EmulateFault(uintptr_t address, uintptr_t ip, uintptr_t dx, uintptr_t& ax, uint64_t nowNs) {
    const Window* window = FindWindow(address);
    // Code run from inside a window is no register access; its fetch faulted.
    if (window == nullptr || FindWindow(ip) != nullptr) return Fault::NotOurs;
    const auto* code = reinterpret_cast<const uint8_t*>(ip);
    const bool load = code[0] == TARVEX_MMIO_LOAD_OPCODE && code[1] == TARVEX_MMIO_MODRM;
    const bool store = code[0] == TARVEX_MMIO_STORE_OPCODE && code[1] == TARVEX_MMIO_MODRM;
    if (!(load || store) || dx != address) return Fault::Foreign;
    const uint32_t card = window->card.load(std::memory_order_relaxed);
    const auto offset =
        static_cast<uint32_t>(address - window->base.load(std::memory_order_relaxed));
    const auto al = static_cast<uint8_t>(ax & 0xFF);
    uint8_t value = 0;
    if (card != kCalibrationCard) value = EmulateAccess(card, offset, store, al, nowNs);
    if (load) ax = (ax & ~uintptr_t{0xFF}) | value;
    return Fault::Emulated;
}

// One emulated access of the probe page, timed from outside: the fault round trip
// as it stands now, a little less than the gap between the starts of two
// back-to-back accesses (which also holds the model's own work).
uint64_t ProbeOverheadNs() {
    uint8_t* page = s_probePage.load(std::memory_order_relaxed);
    if (page == nullptr) return 0;
    const uint64_t start = MonotonicNs();
    MmioRead8(page);
    const uint64_t cost = MonotonicNs() - start;
    LowerOverhead(cost);
    return cost;
}

uint8_t* AddWindow(uint64_t length, uint32_t card) {
    const size_t i = s_windowCount.load(std::memory_order_relaxed);
    if (i == kMaxWindows) return nullptr;
    size_t size = 0;
    uint8_t* base = ReservePages(static_cast<size_t>(length), size);
    if (base == nullptr) return nullptr;
    s_windows[i].base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_relaxed);
    s_windows[i].size.store(size, std::memory_order_relaxed);
    s_windows[i].card.store(card, std::memory_order_relaxed);
    s_windowCount.store(i + 1, std::memory_order_release);
    return base;
}

uint64_t AccessOverheadNs() {
    return s_overheadNs.load(std::memory_order_relaxed);
}

uint8_t EmulateAccess(uint32_t cardIndex, uint32_t offset, bool store, uint8_t value,
                      uint64_t nowNs) {
    const SharedState& state = *s_state.load(std::memory_order_acquire);
    const EmulatedCard& card = s_cards.load(std::memory_order_acquire)[cardIndex];
    SharedCard& shared = state.card(cardIndex);

    const uint64_t inputs = shared.inputs.load(std::memory_order_acquire);
    uint64_t old = shared.state.load(std::memory_order_acquire);
    Access access{};
    if (shared.presence.load(std::memory_order_acquire) != kCardPresent) {
        // Nothing takes the access: a load reads all ones, a store changes nothing.
        access = {old, 0xFF, false};
    } else {
        access = store ? ModelStore(card.model, old, inputs, offset, value)
                       : ModelLoad(card.model, old, inputs, offset);
        while (store &&
               !shared.state.compare_exchange_weak(old, access.state, std::memory_order_acq_rel))
            access = ModelStore(card.model, old, inputs, offset, value);
    }

    // Kind 2: the gap between the end of the card's last access and the start of this
    // one, less the kernel's part of emulating an access: the smallest round trip
    // this process has seen, timed again at every access since the processor's
    // speed drifts. A delay that was kept is thus never counted; one that was short
    // is counted unless the processor has become slower than at its fastest by more
    // than the shortfall (docs/simulator.md has the figures).
    bool violation = false;
    if (card.kind == TARVEX_KIND2) {
        ProbeOverheadNs();
        const uint64_t previous = shared.lastAccess.load(std::memory_order_acquire);
        if (previous != 0) {
            const uint64_t then = previous >> 1;
            const uint64_t gap = nowNs > then ? nowNs - then : 0;
            LowerOverhead(gap);
            const uint64_t overhead = AccessOverheadNs();
            const uint64_t need = (previous & 1) != 0 ? card.writeGapNs : kReadGapNs;
            violation = (gap > overhead ? gap - overhead : 0) + kTimingToleranceNs < need;
        }
    }
    shared.accesses.fetch_add(1, std::memory_order_relaxed);
    if (access.stray) shared.stray.fetch_add(1, std::memory_order_relaxed);
    if (violation) shared.violations.fetch_add(1, std::memory_order_relaxed);

    TraceEntry entry{};
    entry.timeNs = nowNs;
    entry.card = cardIndex;
    entry.offset = offset;
    entry.store = store;
    entry.value = store ? value : access.value;
    entry.stray = access.stray;
    entry.violation = violation;
    AppendTrace(state, entry);
    if (card.kind == TARVEX_KIND2)
        shared.lastAccess.store(MonotonicNs() << 1 | (store ? 1 : 0), std::memory_order_release);
    return access.value;
}

}  // namespace tarvexsim
