// SPDX-License-Identifier: MIT
/*
 * Ortex_32 extension interface for tools: what the PCI discovery found, and what
 * the last Ortex_open2 did with each card.
 *
 * Ortex_ext_scan() runs the discovery and the registry pass as an open of the cards
 * would (the bus is scanned once per process); Ortex_ext_scanheaders() runs the
 * discovery reading only the configuration headers, for tools that print header
 * fields alone. The records and buses are then read by index into plain structures
 * that the caller owns; after Ortex_open2, Ortex_ext_card describes the card of each
 * slot and Ortex_ext_cardstatus says for every card in device order whether it was
 * filed, and why not.
 *
 * Every structure begins with its size, which the caller sets (s.size = sizeof s)
 * and the library checks: fields may be added at the end later, and a caller built
 * against an older header gets the fields it knows. A size smaller than that of the
 * structure's first version is refused.
 *
 * Texts from the registry (description, hardwareKey, enumKey, classGuidText) are
 * ASCII: the registry holds UTF-16, and each UTF-16 unit outside ASCII is stored as
 * one '?' (so a character beyond U+FFFF becomes "??"). Each is zero-terminated and
 * cut to fit its field. The texts of the driver layer (Ortex_ext_scanerror and
 * OrtexCardStatus.detail) are its own, passed on unchanged: they may name files by
 * paths that are not ASCII.
 *
 * Threads: the library takes no lock. Every function here reads state that the
 * operations of ortex.h change, and even those that only read build the record, bus
 * and card lists on their first use. Call them, as the operations of ortex.h, one at
 * a time: from one thread, or from several whose calls into the library never
 * overlap (the caller's lock around each call); the library keeps nothing per
 * thread.
 */
#ifndef ORTEX_EXT_H
#define ORTEX_EXT_H

#include <stdint.h>

#include "ortex_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One PCI function, copied from its device record. */
typedef struct OrtexPciFunction {
    uint32_t size;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t subVendorId;
    uint16_t subSystemId;
    uint32_t classCode;  /* base class, subclass, programming interface */
    uint32_t headerType; /* bit 7: multi-function */
    uint32_t flags;      /* bit 0: bus mastering enabled */
    uint32_t irqLine;
    uint32_t bar[6]; /* 0 where not read, or a 64-bit window above 4 GiB */
    uint32_t romBase;
    uint8_t config[256]; /* configuration space as read; zero past the first failed read */
    int32_t inRegistry;
    char description[260];
    char hardwareKey[260];
    char enumKey[260];
    char classGuidText[256];
    /* Why part of the 64-byte header could not be read, in the driver layer's words;
     * "" when all of it was. The part that failed reads 0 (config, bar, romBase,
     * flags). On Linux: a config file this user may not read, whose IDs, class,
     * revision, header type, subsystem IDs, interrupt line and bridge bus numbers come
     * from what the kernel shows every user. Added after the first version. */
    char headerError[512];
} OrtexPciFunction;

/* One bus of the tree. */
typedef struct OrtexPciBus {
    uint32_t size;
    uint8_t number; /* used in configuration reads of this bus */
    uint8_t primary;
    uint8_t secondary;
    uint8_t subordinate;
    int32_t depth;        /* 0 for bus 0 */
    int32_t parentNumber; /* -1 for bus 0 */
    int32_t hasBridge;    /* 0 for bus 0 */
    uint8_t bridgeBus;    /* where the bridge leading here sits */
    uint8_t bridgeDevice;
    uint8_t bridgeFunction;
} OrtexPciBus;

/* Runs the discovery (if it has not run in this process) and the registry pass;
 * returns the number of records. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_scan(void);

/* Runs the discovery (if it has not run in this process) reading only the 64-byte
 * header of each function's configuration space, which holds every field of a
 * record: the records are those of the discovery of Ortex_ext_scan but for
 * config[0x40..0xFF], which stay 0. No registry pass runs (Ortex_ext_scan after it
 * adds one). The tree is built once per process, so later opens in the process use
 * these records. Returns the number of records. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_scanheaders(void);

/* Why the discovery found no PCI function, in the driver layer's words: the first
 * failure of its configuration reads that is not an empty slot (which the scan
 * meets at nearly every address), else the first empty slot, else why the driver did
 * not start; "" when it found some or has not run. Valid until the next open. */
ORTEX_API const char* ORTEX_CALL Ortex_ext_scanerror(void);

/* Number of device records (0 before the scan). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_devcount(void);

/* Copies record `index` (from 0, in scan order) to *out. 0 = copied, 1 = no such
 * record (or no room for it). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_device(int32_t index, OrtexPciFunction* out);

/* Number of buses in the tree (0 before the scan). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_buscount(void);

/* Copies bus `index` to *out, the tree walked depth first with each bus's children in
 * the order of their bridges. 0 = copied, 1 = no such bus. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_bus(int32_t index, OrtexPciBus* out);

/* The kind of Windows that the last open or Ortex_ext_scan found (each asks for
 * the version again; when the version cannot be had, the kind is kept), 0 before
 * any. It chooses how the registry pass reads the registry.
 *   0  Windows 95, 98 or NT 4.0: major version below 5, minor version up to 89
 *   1  Windows Me: major version below 5, minor version above 89
 *   3  Windows 2000, XP or Server 2003: major version 5
 *   4  Windows Vista or later: major version 6 or above
 * 2 is never returned. Kinds 0 and 1 read the Windows 9x registry (HKEY_DYN_DATA's
 * enumeration), 3 and 4 the Windows NT one (HKEY_LOCAL_MACHINE's Enum\PCI). On Linux
 * the version is the driver layer's: a simulated machine's, else 6.2. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_oskind(void);

/* Slot n of the card table (n = card ID, 0-3). */
typedef struct OrtexCardInfo {
    uint32_t size;
    int32_t valid; /* 1 while the slot holds an open card; the rest is 0 otherwise */
    int32_t kind;  /* 1: device 0x0101, 2: device 0x494F */
    uint16_t deviceId;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint32_t bar0; /* as recorded by the scan */
} OrtexCardInfo;

/* Copies slot n to *out. 0 = copied, 1 = n outside 0-3 (or no room). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_card(int32_t n, OrtexCardInfo* out);

/* What the last Ortex_open2 did with a TARVEX card of the scan. */
#define ORTEX_CARD_NOT_EXAMINED 0    /* no Ortex_open2 has run in this process */
#define ORTEX_CARD_FILED 1           /* filed in the slot of the ID it reports */
#define ORTEX_CARD_BAR0_UNASSIGNED 2 /* BAR0 reads zero: never assigned; not mapped */
#define ORTEX_CARD_BAR0_ABOVE_4G 3   /* a 64-bit BAR0 above 4 GiB, out of reach; not mapped */
#define ORTEX_CARD_MAP_FAILED 4      /* the driver layer could not map the window: `detail` */
#define ORTEX_CARD_BEYOND_FOURTH 5   /* only the first four cards in device order are opened */
#define ORTEX_CARD_SHADOWED 6        /* a card later in device order reports the same ID */
#define ORTEX_CARD_HEADER_PARTIAL 7  /* its header was read in part only: `detail`; not mapped */

/* One TARVEX card of the scan, by its position in device order (every 0x0101 card
 * in scan order, then every 0x494F card). */
typedef struct OrtexCardStatus {
    uint32_t size;
    int32_t state;  /* ORTEX_CARD_... */
    int32_t cardId; /* the ID it reported; -1 where it was not read */
    int32_t kind;   /* 1: device 0x0101, 2: device 0x494F */
    uint16_t deviceId;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint32_t bar0;    /* as recorded by the scan */
    char detail[512]; /* why MAP_FAILED or HEADER_PARTIAL, in the driver layer's words */
} OrtexCardStatus;

/* The number of TARVEX cards the scan found (0 before it). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_cardcount(void);

/* Copies the card at `position` (from 0, in device order) to *out. 0 = copied, 1 =
 * no such card (or no room). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_cardstatus(int32_t position, OrtexCardStatus* out);

#ifdef __cplusplus
}
#endif

#endif
