// SPDX-License-Identifier: MIT
/*
 * The driver layer's contract with its backends: one table of C entry points per
 * backend, which the layer's exported calls forward to once they have checked their
 * arguments. The sysfs backend and the backend of Windows without a kernel driver
 * are built into the layer; the simulator exports its table by the name
 * ZYNDRVX_SIM_BACKEND_ENTRY, so that the layer loads it only when a machine is asked
 * for.
 *
 * Every backend says why a call failed in one way: the call returns 0 (a null
 * window; configRead says whether no function sits there), and the backend's
 * `failure` gives the reason until its next call. The registry calls fail without
 * a reason, as the registry's own do. Like the layer, not thread-safe.
 */
#ifndef ZYNDRVX_BACKEND_H
#define ZYNDRVX_BACKEND_H

#include <stdint.h>

#include "zyndrvx_ext.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZYNDRVX_BACKEND_VERSION 3u
#define ZYNDRVX_SIM_BACKEND_ENTRY "TarvexSimBackendTable"

/* What configRead returns: read, failed, or failed because no PCI function sits at
 * that address (as the bus scan meets at every empty slot). */
#define ZYNDRVX_BACKEND_FAILED 0
#define ZYNDRVX_BACKEND_READ 1
#define ZYNDRVX_BACKEND_NO_FUNCTION 2

/* The layer's settings as a backend takes them at its start; no text is null. */
typedef struct ZynDrvXBackendSettings {
    const char* machine;  /* the simulated machine's file */
    int privateState;     /* the machine's cards' state is this process's alone */
    const char* stateDir; /* else it is shared in a file in this folder */
    const char* root;     /* the folder that holds sys/bus/pci, "" for / */
    const char* pciIds;   /* the PCI ID database for generated registries, "" standard */
} ZynDrvXBackendSettings;

typedef struct ZynDrvXBackend {
    uint32_t version; /* ZYNDRVX_BACKEND_VERSION */
    const char* name; /* what ZynDrvXBackendName reports */

    /* 1 = started. */
    int (*start)(const ZynDrvXBackendSettings* settings);
    /* The 32-bit word at a configuration offset: ZYNDRVX_BACKEND_*. */
    int (*configRead)(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                      uint32_t* value);
    void (*endConfigPhase)(void);
    /* The window of `length` bytes at `physAddr`, which the layer has checked: the
     * length is not 0 and the window does not run past the end of the address
     * space. It stays mapped for the life of the process. */
    uint8_t* (*map)(uint64_t length, uint64_t physAddr);
    void (*stop)(void);

    /* The root buses of domain 0, ascending, into room for `capacity` (null when 0);
     * how many there are. */
    uint32_t (*rootBuses)(uint8_t* buses, uint32_t capacity);
    /* Every function of domain 0 listed, as bus << 8 | devfn, ascending, likewise. */
    uint32_t (*functions)(uint16_t* functions, uint32_t capacity);
    /* Fills all but the size of `version`. */
    int (*osVersion)(ZynDrvXOsVersion* version);

    /* The registry, read-only, as the calls of the same names in zyndrvx_ext.h read
     * it; every pointer is valid. */
    int (*regOpenKey)(uint32_t root, const ZynDrvXChar* path, ZynDrvXRegKey* key);
    int (*regEnumKey)(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name, uint32_t capacity);
    int (*regQueryInfoKey)(ZynDrvXRegKey key, uint32_t* subkeys, uint32_t* values);
    int (*regEnumValue)(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name, uint32_t nameCapacity,
                        uint32_t* type, uint8_t* data, uint32_t* dataSize);

    /* Why the backend's last failing call failed. */
    const char* (*failure)(void);
} ZynDrvXBackend;

/* The simulator's export, found by the name ZYNDRVX_SIM_BACKEND_ENTRY. */
typedef const ZynDrvXBackend* (*ZynDrvXBackendEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
