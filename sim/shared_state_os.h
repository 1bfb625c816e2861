// What the operating system's part of the shared state (its files and mappings)
// and the shared part (layout, fingerprint, power-on, the opening of a file) tell
// each other.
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

inline constexpr char kPrivateStateHint[] = "or set TARVEX_SIM_STATE=private";

// The operating system's primitives, one call each. Where one fails, `why` says
// what the system said.

// Memory of this process alone, zero-filled; null when none could be had.
void* MapPrivateState(size_t size, std::string& why);

// Whether the file `path` can be kept to this user alone: on Linux the folder that
// holds it must be the user's, writable by nobody else (it is made when absent);
// on Windows the user's SID must be known, for the access list a new file gets.
// False, with the whole message, when not.
bool CanKeepStatePrivate(const std::string& path, std::string& error);

// An open file of shared state: a descriptor or a handle, closed at the latest
// when this ends.
class StateFile {
  public:
    StateFile() = default;
    ~StateFile() { Close(); }
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    void Close();

    intptr_t handle = -1;  // -1: none
};

enum class FileOpen {
    Done,
    Exists,      // to create: something is there already
    NotPrivate,  // to open: another user's, open to others, or no file
    Failed,
};

struct OpenFailure {
    std::string why;
    bool inPlace = false;  // a link or a folder stands where the file should be
};

// Makes the file `path`, readable and writable by this user alone, and opens it;
// never through a link.
FileOpen CreateStateFile(const std::string& path, StateFile& file, OpenFailure& failure);

// Opens the file that is at `path`, which must be this user's alone; never
// through a link.
FileOpen OpenStateFile(const std::string& path, StateFile& file, OpenFailure& failure);

// Sets the size of a file just made; it reads as zero.
bool SizeStateFile(const StateFile& file, size_t size, std::string& why);

uint64_t StateFileSize(const StateFile& file);

// Maps the first `size` bytes of the file, shared with every process that maps it;
// the mapping outlives the file's closing. Null when it cannot be mapped.
void* MapStateFile(const StateFile& file, size_t size, std::string& why);

void UnmapStateFile(void* base, size_t size);

// Removes the file by name; mappings of it stay.
void RemoveStateFile(const std::string& path);

}  // namespace tarvexsim
