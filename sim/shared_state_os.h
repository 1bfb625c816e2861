// What the operating system's part of the shared state (its files and mappings)
// and the shared part (layout, fingerprint, power-on) tell each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared_state.h"

namespace tarvexsim {

struct SharedLayout {
    size_t cardsAt, traceAt, size;
};

// Where the cards and the trace lie for a machine of `cards` cards; no field
// depends on the word size, so 32- and 64-bit processes share one layout.
SharedLayout SharedLayoutFor(size_t cards);

// Of the layout and the machine's cards: a state made for another machine, or by
// another version of this layout, does not match.
uint64_t SharedFingerprint(const MachineDesc& machine);

// "tarvex-sim-HASH" after `separator`, HASH taken from `key` (the machine file's path).
std::string SharedStateFileName(char separator, const std::string& key);

enum class Attached {
    Usable,      // ready and made for this machine
    SetUpAgain,  // its creator died setting it up: it is set up here
    Foreign,     // made for another machine, or damaged: made anew
};

// Waits (at most a second) for the creator of an attached state to finish.
Attached AwaitAttached(const SharedHeader& header, const MachineDesc& machine,
                       uint64_t fingerprint);

}  // namespace tarvexsim
