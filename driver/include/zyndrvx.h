// SPDX-License-Identifier: MIT
/*
 * ZynDrvX32: the driver-access layer below Ortex_32.
 *
 * Five calls give a user-mode process PCI configuration reads and a mapping of a
 * card's register window; ZynDrvXLastError() says in words why the last call failed.
 *
 * Order of calls that Ortex_32 relies on:
 *   InitializeZynDrvX, PciCfgRead..., RemoveZynDrvXDriver   once per process (bus scan)
 *   MapPhysToLin                                             once per card and open
 *   ShutdownZynDrvX                                          at every close
 * Mappings stay usable after RemoveZynDrvXDriver and after ShutdownZynDrvX; they are
 * never released before the process ends.
 *
 * The layer is not thread-safe: call it from one thread at a time, as Ortex_32 does.
 */
#ifndef ZYNDRVX_H
#define ZYNDRVX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define ZYNDRVX_CALL __stdcall
#else
#define ZYNDRVX_CALL
#endif

#if defined(_WIN32)
#if defined(ZYNDRVX_BUILDING)
#define ZYNDRVX_API __declspec(dllexport)
#else
#define ZYNDRVX_API __declspec(dllimport)
#endif
#else
#define ZYNDRVX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A physical window to map: its length, then its physical start address. */
typedef struct MapRequest {
    uint64_t length;
    uint64_t physAddr;
} MapRequest;

#ifdef __cplusplus
static_assert(offsetof(MapRequest, length) == 0, "MapRequest.length at offset 0");
static_assert(offsetof(MapRequest, physAddr) == 8, "MapRequest.physAddr at offset 8");
static_assert(sizeof(MapRequest) == 16, "MapRequest is 16 bytes");
#else
_Static_assert(offsetof(MapRequest, length) == 0, "MapRequest.length at offset 0");
_Static_assert(offsetof(MapRequest, physAddr) == 8, "MapRequest.physAddr at offset 8");
_Static_assert(sizeof(MapRequest) == 16, "MapRequest is 16 bytes");
#endif

/* Starts the layer and chooses its backend from the environment. 1 = started. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL InitializeZynDrvX(void);

/* Reads the 32-bit word at a configuration-space offset (a multiple of 4) of
 * bus 0-255, device 0-31, function 0-7. Non-zero = success; on failure *value is
 * left as it was. */
ZYNDRVX_API uint8_t ZYNDRVX_CALL PciCfgRead(uint8_t bus, uint8_t device, uint8_t function,
                                            uint16_t offset, uint32_t* value);

/* Ends the configuration-read phase; open configuration files are closed. */
ZYNDRVX_API void ZYNDRVX_CALL RemoveZynDrvXDriver(void);

/* Maps a physical window that lies wholly inside one memory BAR of one PCI
 * function. Returns its first byte, or null. A window mapped before is handed
 * out again rather than mapped twice. */
ZYNDRVX_API uint8_t* ZYNDRVX_CALL MapPhysToLin(const MapRequest* request);

/* Stops the layer; mappings handed out stay valid. */
ZYNDRVX_API void ZYNDRVX_CALL ShutdownZynDrvX(void);

/* Why the most recent failing call of this layer failed, in words a user can act
 * on; "" when nothing has failed yet. Valid until the next call into the layer. */
ZYNDRVX_API const char* ZYNDRVX_CALL ZynDrvXLastError(void);

#ifdef __cplusplus
}
#endif

#endif
