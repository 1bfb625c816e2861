// SPDX-License-Identifier: MIT
// The cards' state, counters and access trace, in a file of this user that every
// process on the same machine file maps (or, for tests, in memory of this process
// alone). It holds no pointers, and every field that changes is one lock-free atomic
// word, so a process killed in the middle of an access leaves it consistent.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine.h"

namespace tarvexsim {

struct StateFolder;
struct StateFile;

static_assert(std::atomic<uint64_t>::is_always_lock_free,
              "the shared state needs lock-free 64-bit atomics");

struct SharedCard {
    std::atomic<uint64_t> state;       // see card_model.h
    std::atomic<uint64_t> inputs;      // input levels of the six ports
    std::atomic<uint64_t> lastAccess;  // monotonic ns << 1 | 1 for a store; 0: none yet
    std::atomic<uint64_t> accesses;
    std::atomic<uint64_t> stray;
    std::atomic<uint64_t> violations;
    std::atomic<uint64_t> presence;  // a CardPresence; power-on makes it kPresent
};

// One trace entry under a per-slot sequence lock: `sequence` is odd while written
// and 2 * n + 2 once entry n is complete.
struct TraceSlot {
    std::atomic<uint64_t> sequence;
    std::atomic<uint64_t> info;  // see trace.h
    std::atomic<uint64_t> time;
};

struct SharedHeader {
    std::atomic<uint64_t> ready;  // kReady once initialised
    uint64_t fingerprint;         // of the layout and the machine's cards
    uint32_t cardCount;
    uint32_t traceCapacity;
    std::atomic<uint64_t> traceNext;  // number of the next trace entry
};

// The input words of a card at power-on: the levels its machine file gives.
uint64_t PowerOnInputs(const CardDesc& c);

class SharedState {
  public:
    static constexpr uint32_t kTraceCapacity = 1u << 16;

    // Maps the state of `machine`: shared in the file `path` (created at power-on
    // when absent, made for another machine or damaged), or private when `path` is
    // empty.
    static bool Open(const MachineDesc& machine, const std::string& path, SharedState& out,
                     std::string& error);

    SharedHeader& header() const { return *header_; }
    SharedCard& card(size_t i) const { return cards_[i]; }
    // The header's capacity is checked when the state is attached; the constant
    // serves here, so that a header damaged since can mislead no access.
    TraceSlot& slot(uint64_t n) const { return trace_[n % kTraceCapacity]; }
    const std::string& path() const { return path_; }

    // Whether this is still the bench's state: false once another process has
    // replaced, removed or cut its file. Private state always is.
    bool IsTheBench() const;

    // Every card back to power-on, its counters at zero; the trace is kept.
    void PowerOn(const MachineDesc& machine) const;

  private:
    // Takes the mapping at `base`.
    void Adopt(void* base, const MachineDesc& machine);
    // Sets up the state adopted, from power-on, and marks it ready.
    void SetUp(const MachineDesc& machine) const;

    SharedHeader* header_ = nullptr;
    SharedCard* cards_ = nullptr;
    TraceSlot* trace_ = nullptr;
    std::string path_;
    size_t size_ = 0;
    std::shared_ptr<StateFolder> folder_;  // null for private state
    std::shared_ptr<StateFile> file_;      // kept open to know it again
};

}  // namespace tarvexsim
