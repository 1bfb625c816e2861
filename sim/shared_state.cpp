// SPDX-License-Identifier: MIT
// The part of the shared state that every operating system shares: its layout,
// the fingerprint of the machine it was made for, power-on, and the opening of its
// file (made, attached, or made anew when damaged) over the system's primitives.
#include "shared_state.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "card_model.h"
#include "echo.h"
#include "shared_state_os.h"
#include "simulator.h"

namespace tarvexsim {
namespace {

constexpr uint64_t kReady = 0x5441525645585349;  // "TARVEXSI"
constexpr uint32_t kLayoutVersion = 2;
constexpr uint32_t kTraceCapacity = SharedState::kTraceCapacity;
// Another process may make, replace or remove the file between two steps here;
// each attempt after the first follows another process's success.
constexpr int kOpenAttempts = 8;

static_assert(sizeof(SharedHeader) == 32 && offsetof(SharedHeader, fingerprint) == 8 &&
                  offsetof(SharedHeader, traceNext) == 24,
              "the shared header has one layout on every system");
static_assert(sizeof(SharedCard) == 56 && sizeof(TraceSlot) == 24,
              "the shared cards and trace have one layout on every system");

size_t Align(size_t n) {
    return (n + 63) & ~size_t{63};
}

uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

template <typename T>
uint64_t Mix(uint64_t hash, const T& value) {
    return Fnv1a(hash, &value, sizeof value);
}

}  // namespace

uint64_t PowerOnInputs(const CardDesc& c) {
    uint64_t inputs = 0;
    for (size_t p = 0; p < 6; ++p)
        inputs = WithInputLevel(inputs, static_cast<int>(p), c.connectors[p / 3].levels[p % 3]);
    return inputs;
}

SharedLayout SharedLayoutFor(size_t cards) {
    SharedLayout l;
    l.cardsAt = Align(sizeof(SharedHeader));
    l.traceAt = Align(l.cardsAt + cards * sizeof(SharedCard));
    l.size = l.traceAt + size_t{kTraceCapacity} * sizeof(TraceSlot);
    return l;
}

// Every item has the width it has on 64-bit Linux.
uint64_t SharedFingerprint(const MachineDesc& m) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = Mix(h, kLayoutVersion);
    h = Mix(h, kTraceCapacity);
    h = Mix(h, uint64_t{m.cards.size()});
    for (const CardDesc& c : m.cards) {
        h = Mix(h, c.kind);
        h = Mix(h, c.cardId);
        h = Mix(h, c.bar0);
        for (const ConnectorDesc& k : c.connectors) {
            h = Mix(h, k.loopback);
            h = Mix(h, k.levels);
        }
    }
    return h;
}

std::string SharedStateFileName(char separator, const std::string& key) {
    char name[64];
    std::snprintf(name, sizeof name, "%ctarvex-sim-%016" PRIx64, separator,
                  Fnv1a(0xcbf29ce484222325ull, key.data(), key.size()));
    return name;
}

bool FitsMachine(const SharedHeader& h, const MachineDesc& machine, uint64_t fingerprint) {
    return h.ready.load(std::memory_order_acquire) == kReady && h.fingerprint == fingerprint &&
           h.cardCount == machine.cards.size() && h.traceCapacity == kTraceCapacity;
}

void SharedState::PowerOn(const MachineDesc& machine) const {
    for (size_t i = 0; i < machine.cards.size(); ++i) {
        SharedCard& c = cards_[i];
        c.inputs.store(PowerOnInputs(machine.cards[i]));
        c.state.store(PowerOnState());
        c.lastAccess.store(0);
        c.accesses.store(0);
        c.stray.store(0);
        c.violations.store(0);
        c.presence.store(kCardPresent);
    }
}

void SharedState::Adopt(void* base, const MachineDesc& machine) {
    const SharedLayout layout = SharedLayoutFor(machine.cards.size());
    header_ = static_cast<SharedHeader*>(base);
    cards_ = reinterpret_cast<SharedCard*>(static_cast<char*>(base) + layout.cardsAt);
    trace_ = reinterpret_cast<TraceSlot*>(static_cast<char*>(base) + layout.traceAt);
}

void SharedState::SetUp(const MachineDesc& machine) const {
    SharedHeader& h = *header_;
    h.fingerprint = SharedFingerprint(machine);
    h.cardCount = static_cast<uint32_t>(machine.cards.size());
    h.traceCapacity = kTraceCapacity;
    h.traceNext.store(0);
    PowerOn(machine);
    h.ready.store(kReady, std::memory_order_release);
}

bool SharedState::IsTheBench() const {
    // A mapping that stands in for a file cut under it reads as never made ready.
    return file_ == nullptr || (IsStateFile(*folder_, *file_, size_) &&
                                header_->ready.load(std::memory_order_acquire) == kReady);
}

bool SharedState::Open(const MachineDesc& machine, const std::string& path, SharedState& out,
                       std::string& error) {
    const SharedLayout layout = SharedLayoutFor(machine.cards.size());
    std::string why;
    out.path_ = path;
    out.size_ = layout.size;
    if (path.empty()) {
        void* base = MapPrivateState(layout.size, why);
        if (base == nullptr) {
            error = "cannot allocate the simulated cards' state: " + why;
            return false;
        }
        out.Adopt(base, machine);
        out.SetUp(machine);
        return true;
    }

    auto folder = std::make_shared<StateFolder>();
    if (!OpenStateFolder(path, *folder, error)) return false;
    const uint64_t fingerprint = SharedFingerprint(machine);
    const std::string shown = tarvexmsg::Echo(path, tarvexmsg::kMostPathBytes);
    const std::string removeHint = "; remove it (rm '" + shown + "'), " + kPrivateStateHint;

    // A state set up here, under a temporary name until it is put in place, so that
    // no process ever finds one half made.
    const auto makeNew = [&](StateFile& made, void*& base) {
        if (!MakeStateFile(*folder, made, why)) {
            error = "cannot make shared state " + shown + ": " + why;
            return false;
        }
        if (!SizeStateFile(made, layout.size, why)) {
            error = "cannot size shared state " + shown + ": " + why;
            DiscardStateFile(*folder, made);
            return false;
        }
        base = MapStateFile(made, layout.size, why);
        if (base == nullptr) {
            error = "cannot map shared state " + shown + ": " + why;
            DiscardStateFile(*folder, made);
            return false;
        }
        out.Adopt(base, machine);
        out.SetUp(machine);
        return true;
    };

    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        auto file = std::make_shared<StateFile>();
        OpenFailure failure;
        const FileOpen opened = OpenStateFile(*folder, *file, failure);
        if (opened == FileOpen::Failed) {
            // A link or a folder in its place is not followed or used.
            error = "cannot open shared state " + shown + ": " + failure.why +
                    (failure.inPlace ? removeHint : "");
            return false;
        }
        if (opened == FileOpen::NotPrivate) {
            error = "shared state " + shown +
                    " belongs to another user, is open to others or is no file" + removeHint;
            return false;
        }
        if (opened == FileOpen::Done && StateFileSize(*file) == layout.size) {
            void* base = MapStateFile(*file, layout.size, why);
            if (base == nullptr) {
                error = "cannot map shared state " + shown + ": " + why;
                return false;
            }
            if (FitsMachine(*static_cast<SharedHeader*>(base), machine, fingerprint)) {
                out.Adopt(base, machine);
                out.folder_ = folder;
                out.file_ = file;
                return true;
            }
            UnmapStateFile(base, layout.size);
        }
        // None yet, or one made for another machine, cut short or damaged: a new one
        // from power-on, unless another process puts one there first.
        auto made = std::make_shared<StateFile>();
        void* base = nullptr;
        if (!makeNew(*made, base)) return false;
        bool placed = false;
        const bool done = opened == FileOpen::Missing
                              ? PlaceStateFile(*folder, *made, placed, why)
                              : ReplaceStateFile(*folder, *made, *file, placed, why);
        if (done && placed) {
            out.folder_ = folder;
            out.file_ = made;
            return true;
        }
        UnmapStateFile(base, layout.size);
        DiscardStateFile(*folder, *made);
        if (!done) {
            error = "cannot put shared state " + shown + " in place: " + why;
            return false;
        }
    }
    error = "cannot set up shared state " + shown;
    return false;
}

}  // namespace tarvexsim
