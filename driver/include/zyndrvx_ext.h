// SPDX-License-Identifier: MIT
/*
 * ZynDrvX32 extension interface: what the layer knows of the machine besides the
 * five driver calls of zyndrvx.h. Ortex_32 takes the operating system's registry
 * contents and version from here on Linux; tools read the layer's settings and
 * drive the simulated machine through it.
 *
 * Like the rest of the layer, not thread-safe. A call made before
 * InitializeZynDrvX starts the layer first. Structures that the layer fills carry
 * their size, which the caller sets: fields may be added at their end later.
 */
#ifndef ZYNDRVX_EXT_H
#define ZYNDRVX_EXT_H

#include <stdint.h>

#include "tarvex_registry.h"
#include "zyndrvx.h"

#ifdef __cplusplus
extern "C" {
typedef char16_t ZynDrvXChar; /* UTF-16 */
#else
typedef uint_least16_t ZynDrvXChar;
#endif

/* The environment the layer reads at every start: the simulated machine
 * (TARVEX_SIM, "" for the real bus), its state ("shared", "private", or "" for
 * shared: TARVEX_SIM_STATE), the folder that holds sys/bus/pci (ZYNDRVX_ROOT, ""
 * for /) and the PCI ID database (TARVEX_PCI_IDS, "" for the standard places). The
 * texts stay valid until the next call of ZynDrvXGetSettings or InitializeZynDrvX. */
typedef struct ZynDrvXSettings {
    uint32_t size; /* sizeof(ZynDrvXSettings), set by the caller */
    const char* simMachine;
    const char* simState;
    const char* root;
    const char* pciIds;
} ZynDrvXSettings;

/* Reads the environment now. 1, or 0 for a null pointer or a size below that of the
 * first version of the structure. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXGetSettings(ZynDrvXSettings* settings);

/* 1 when the last failing call failed because no PCI function sits at the address
 * it named, as the bus scan meets at every empty slot; 0 for any other failure. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXLastErrorNoFunction(void);

/* The backend that serves the layer: "sysfs" (the real PCI bus of Linux) or "sim"
 * (a simulated machine); "" before the layer has started. */
ZYNDRVX_API const char* ZYNDRVX_CALL ZynDrvXBackendName(void);

/* Starts the layer on the simulated machine `machineFile` (null: the one
 * TARVEX_SIM names), as InitializeZynDrvX would with TARVEX_SIM set to it. 1 =
 * started; otherwise ZynDrvXLastError() says why. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXStartSimulator(const char* machineFile);

/* The PCI root buses of domain 0 that the platform reports, in ascending order,
 * into room for `capacity` numbers; returns how many there are (more than
 * `capacity` when they do not fit). Bus 0 alone where the platform names none. */
ZYNDRVX_API uint32_t ZYNDRVX_CALL ZynDrvXRootBuses(uint8_t* buses, uint32_t capacity);

/* Every PCI function of domain 0 that the platform lists (whether a scan would
 * reach it or not), as bus << 8 | device << 3 | function in ascending order, into
 * room for `capacity`; returns how many there are. */
ZYNDRVX_API uint32_t ZYNDRVX_CALL ZynDrvXFunctions(uint16_t* functions, uint32_t capacity);

/* The version of Windows whose registry layout the machine has: a simulated
 * machine's own, 6.2 (build 9200, NT platform) on Linux. */
typedef struct ZynDrvXOsVersion {
    uint32_t size; /* sizeof(ZynDrvXOsVersion), set by the caller */
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId; /* 1: Windows 95/98/Me, 2: the NT family */
} ZynDrvXOsVersion;

/* 1, or 0 when the machine has no version (a simulated machine that cannot be
 * loaded) or the structure is too small. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXGetOsVersion(ZynDrvXOsVersion* version);

/* The registry, read-only: a simulated machine's (its .reg file, or entries
 * generated from its PCI functions), or on Linux entries generated from the PCI
 * functions in sysfs and the PCI ID database, laid out as the version above lists
 * devices. Keys stay valid for the life of the process and need no closing; names
 * and data are UTF-16
 * and compared without regard to ASCII case. Each call returns 1, or 0 when there is
 * no such key, subkey or value, or when it does not fit the room given. */
typedef const struct ZynDrvXRegKeyTag* ZynDrvXRegKey;

/* The two roots; the types of values are those of tarvex_registry.h. */
#define ZYNDRVX_HKEY_LOCAL_MACHINE TARVEX_HKEY_LOCAL_MACHINE
#define ZYNDRVX_HKEY_DYN_DATA TARVEX_HKEY_DYN_DATA

/* The key at a backslash-separated path below one of the two roots above. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXRegOpenKey(uint32_t root, const ZynDrvXChar* path,
                                                   ZynDrvXRegKey* key);

/* The name of subkey `index` into room for `capacity` units with its zero. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXRegEnumKey(ZynDrvXRegKey key, uint32_t index,
                                                   ZynDrvXChar* name, uint32_t capacity);

/* The numbers of subkeys and values. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXRegQueryInfoKey(ZynDrvXRegKey key, uint32_t* subkeys,
                                                        uint32_t* values);

/* Value `index`: its name into room for `nameCapacity` units with its zero, its
 * type, and its data into room for *dataSize bytes (set to the bytes written). */
ZYNDRVX_API uint8_t ZYNDRVX_CALL ZynDrvXRegEnumValue(ZynDrvXRegKey key, uint32_t index,
                                                     ZynDrvXChar* name, uint32_t nameCapacity,
                                                     uint32_t* type, uint8_t* data,
                                                     uint32_t* dataSize);

#ifdef __cplusplus
}
#endif

#endif
