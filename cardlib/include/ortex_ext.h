/*
 * Ortex_32 extension interface for tools: what the PCI discovery found.
 *
 * Ortex_ext_scan() runs the discovery and the registry pass as an open of the cards
 * would (the bus is scanned once per process). The records and buses are then read by index
 * into plain structures that the caller owns; after Ortex_open2, Ortex_ext_card
 * describes the card of each slot.
 */
#ifndef TARVEX_CARDLIB_ORTEX_EXT_H
#define TARVEX_CARDLIB_ORTEX_EXT_H

#include <stdint.h>

#include "ortex_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One PCI function, copied from its device record. */
typedef struct OrtexPciFunction {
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
} OrtexPciFunction;

/* One bus of the tree. */
typedef struct OrtexPciBus {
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

/* Number of device records (0 before the scan). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_devcount(void);

/* Copies record `index` (from 0, in scan order) to *out. 0 = copied, 1 = no such
 * record. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_device(int32_t index, OrtexPciFunction* out);

/* Number of buses in the tree (0 before the scan). */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_buscount(void);

/* Copies bus `index` to *out, the tree walked depth first with each bus's children in
 * the order of their bridges. 0 = copied, 1 = no such bus. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_bus(int32_t index, OrtexPciBus* out);

/* The OS kind of the last discovery: 0, 1, 3 or 4. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_oskind(void);

/* Slot n of the card table (n = card ID, 0-3). */
typedef struct OrtexCardInfo {
    int32_t valid;    /* 1 while the slot holds an open card; the rest is 0 otherwise */
    int32_t kind;     /* 1: device 0x0101, 2: device 0x494F */
    uint16_t deviceId;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint32_t bar0;    /* as recorded by the scan */
} OrtexCardInfo;

/* Copies slot n to *out. 0 = copied, 1 = n outside 0-3. */
ORTEX_API int32_t ORTEX_CALL Ortex_ext_card(int32_t n, OrtexCardInfo* out);

#ifdef __cplusplus
}
#endif

#endif
