// SPDX-License-Identifier: MIT
// The library's process-wide state, in one structure with one definition. It is in
// static storage, set before any operation can run, and lasts as long as the
// library is loaded: unloading it frees the records and buses, so that a process may
// load and free the library again and again. Nothing guards it: the library is
// called from one thread at a time.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "card_outcomes.h"
#include "card_table.h"
#include "device_records.h"
#include "ortex_ext.h"
#include "pci_config_space.h"
#include "tarvex_card.h"
#include "zyndrvx.h"

namespace ortex {

// A bus of the tree and its depth, as tools read the buses by index.
struct BusVisit {
    const BusRecord* bus;
    int32_t depth;
};

// The device list as tools read it by index, taken when the list's ends were `list`:
// every record, and every card (each 0x0101 card in list order, then each 0x494F).
struct Listing {
    DeviceList list{};
    std::vector<const DeviceRecord*> records;
    std::vector<const DeviceRecord*> cards;
};

struct LibraryState {
    LibraryState() = default;
    LibraryState(const LibraryState&) = delete;
    LibraryState& operator=(const LibraryState&) = delete;
    ~LibraryState();

    // The cards. The table is indexed by card ID; every slot is empty at load.
    CardSlot cardTable[4] = {};
    // The window the single-card operations address.
    uint8_t* curBase = nullptr;
    // Kind of the card whose window curBase is; 0 when there is none.
    int32_t curKind = 0;
    // Kind (1: 0x0101, 2: 0x494F) of the card the device search found last.
    int32_t devKind = 0;
    // Microseconds per tick of the performance counter, set at every open.
    double usPerTick = 0.0;
    // Delay after a register write on kind 2, in microseconds.
    double wr2wrDelay = TARVEX_KIND2_WRITE_DELAY_US;
    // Refilled before every mapping.
    MapRequest mapRequest = {};
    // What the last Ortex_open2 did with each of the first four cards in device order.
    CardOutcome cardOutcomes[4] = {{ORTEX_CARD_NOT_EXAMINED, -1, {}},
                                   {ORTEX_CARD_NOT_EXAMINED, -1, {}},
                                   {ORTEX_CARD_NOT_EXAMINED, -1, {}},
                                   {ORTEX_CARD_NOT_EXAMINED, -1, {}}};

    // The discovery. 0: Windows 95/98/NT 4.0, 1: Me, 3: 2000/XP/2003, 4: Vista and
    // later (2 is never set).
    int32_t osKind = 0;
    // Bus 0; the other root buses follow it as its siblings.
    BusRecord rootBus = {};
    // Every record in scan order; it owns them, as the buses own their children and
    // bus 0 the root buses after it.
    DeviceList deviceList = {};
    bool treeBuilt = false;
    // Bytes of configuration space each record copies: all of it, or the header
    // alone for a tool that prints header fields.
    unsigned configBytes = PCICFG_SPACE_SIZE;
    // Why the scan found no function; "" when it found some.
    std::string scanError;
    // Bus numbers scanned in this tree. Firmware data can route a bridge back to a
    // bus already on the way down (or to the same bus twice); each number is scanned
    // once, which also bounds the depth at 256 buses.
    std::bitset<256> busScanned;
    // The first configuration read failure that is not a missing function, else the
    // first of all; "" when none failed since the failures were last forgotten.
    std::string readFailure;
    bool readFailureIsNoFunction = false;
    // The Windows 9x enumeration entries already paired with a record, by subkey name.
    // An entry describes one device, so it is paired once in the process, as long as
    // the records last: a later open must not pair it with a record still free.
    std::unordered_set<std::u16string> pairedEntries;

    // What tools read by index, listed once.
    std::vector<BusVisit> buses;
    Listing listing;
};

extern LibraryState g_state;

}  // namespace ortex
