// SPDX-License-Identifier: MIT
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

// Whether an attached state is ready and made for this machine; a state that is
// not was damaged (a file appears under its name only once set up).
bool FitsMachine(const SharedHeader& header, const MachineDesc& machine, uint64_t fingerprint);

inline constexpr char kPrivateStateHint[] = "or set TARVEX_SIM_STATE=private";

// The operating system's primitives, one call each. Where one fails, `why` says
// what the system said.

// Memory of this process alone, zero-filled; null when none could be had.
void* MapPrivateState(size_t size, std::string& why);

// An open folder, or an open file of shared state: a descriptor or a handle,
// closed at the latest when this ends.
class StateHandle {
  public:
    StateHandle() = default;
    ~StateHandle() { Close(); }
    StateHandle(const StateHandle&) = delete;
    StateHandle& operator=(const StateHandle&) = delete;

    void Close();

    intptr_t handle = -1;  // -1: none
};

// The folder of a state file, opened once: the state is made, opened and replaced
// relative to it, so that a link swapped on its path later redirects nothing.
struct StateFolder {
    StateHandle folder;
    std::string path;  // of the state file
    std::string name;  // of the state file in the folder
};

// An open file of shared state; `temporary` names one made here and not yet put in
// place.
struct StateFile : StateHandle {
    std::string temporary;
};

// Opens the folder of the file `path`, which must be able to keep it to this user
// alone: on Linux the folder must be the user's, writable by nobody else (it is
// made when absent); on Windows the user's SID must be known, for the access list
// a new file gets. False, with the whole message, when not.
bool OpenStateFolder(const std::string& path, StateFolder& folder, std::string& error);

enum class FileOpen {
    Done,
    Missing,     // no file under the name
    NotPrivate,  // another user's, open to others, or no file
    Failed,
};

struct OpenFailure {
    std::string why;
    bool inPlace = false;  // a link or a folder stands where the file should be
};

// Opens the file under the state's name, which must be this user's alone; never
// through a link.
FileOpen OpenStateFile(const StateFolder& folder, StateFile& file, OpenFailure& failure);

// Makes a new file, readable and writable by this user alone, under a temporary
// name of its own in the folder, and opens it.
bool MakeStateFile(const StateFolder& folder, StateFile& file, std::string& why);

// Sets the size of a file just made; it reads as zero.
bool SizeStateFile(const StateFile& file, size_t size, std::string& why);

uint64_t StateFileSize(const StateFile& file);

// Gives a file made here the state's name, unless a file has that name already
// (`placed` false: the file made here is left as it was).
bool PlaceStateFile(const StateFolder& folder, StateFile& made, bool& placed, std::string& why);

// Puts a file made here under the state's name in place of `damaged`, in one step,
// if the name still refers to `damaged` (`placed` false when another process has
// replaced or removed it first): no file another process put there is lost.
bool ReplaceStateFile(const StateFolder& folder, StateFile& made, const StateFile& damaged,
                      bool& placed, std::string& why);

// Removes a file made here that was not put in place.
void DiscardStateFile(const StateFolder& folder, StateFile& made);

// Whether the state's name still refers to `file`, and `file` still has `size`
// bytes: false once another process has replaced, removed or cut it.
bool IsStateFile(const StateFolder& folder, const StateFile& file, size_t size);

// Maps the first `size` bytes of the file, shared with every process that maps it;
// the mapping outlives the file's closing. Null when it cannot be mapped.
void* MapStateFile(const StateFile& file, size_t size, std::string& why);

void UnmapStateFile(void* base, size_t size);

// On Linux, where a file cut under its mappings raises SIGBUS at an access past its
// new end: when `address` lies in a mapping of a state file, memory of this process,
// zero-filled, takes the whole mapping's place and true comes back, so that the
// access can run again. Safe in a signal handler.
bool StandInForCutState(uintptr_t address);

}  // namespace tarvexsim
