/*
 * The simulated machine as a backend of the driver layer: one table of C entry
 * points, so that the layer loads the simulator only when a machine is asked for.
 *
 * Every call works on the machine of this process (see simulator.h); `start` loads
 * it. A failing call writes why into `error` (always terminated, cut to
 * `errorSize`).
 */
#ifndef TARVEXSIM_BACKEND_H
#define TARVEXSIM_BACKEND_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t TarvexSimChar;
#else
typedef uint_least16_t TarvexSimChar;
#endif

#define TARVEXSIM_BACKEND_VERSION 2u
#define TARVEXSIM_BACKEND_ENTRY "TarvexSimBackendTable"
#define TARVEXSIM_NO_FUNCTION 2

typedef struct TarvexSimBackend {
    uint32_t version; /* TARVEXSIM_BACKEND_VERSION */

    /* Loads `machineFile` with the cards' state shared (privateState 0) in a file in
     * `stateDir`, or private; `pciIds` is the PCI ID database for a generated
     * registry ("" standard). */
    int (*start)(const char* machineFile, int privateState, const char* stateDir,
                 const char* pciIds, char* error, size_t errorSize);
    /* 1 read, 0 failed, TARVEXSIM_NO_FUNCTION failed as no function sits there. */
    int (*configRead)(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                      uint32_t* value, char* error, size_t errorSize);
    uint8_t* (*map)(uint64_t length, uint64_t physAddr, char* error, size_t errorSize);

    /* The machine's root buses, ascending, into room for `capacity`; how many. */
    uint32_t (*rootBuses)(uint8_t* buses, uint32_t capacity);
    /* Its functions as bus << 8 | devfn, ascending, into room for `capacity`; how many. */
    uint32_t (*functions)(uint16_t* functions, uint32_t capacity);

    /* The Windows version the machine reports. */
    void (*osVersion)(uint32_t* major, uint32_t* minor, uint32_t* platformId);

    /* Its registry, read-only; keys stay valid for the life of the process. Each
     * returns 1, or 0 when there is no such key, subkey or value, or it does not fit
     * the room given. */
    const void* (*regOpenKey)(uint32_t root, const TarvexSimChar* path);
    int (*regEnumKey)(const void* key, uint32_t index, TarvexSimChar* name, uint32_t capacity);
    int (*regQueryInfoKey)(const void* key, uint32_t* subkeys, uint32_t* values);
    int (*regEnumValue)(const void* key, uint32_t index, TarvexSimChar* name, uint32_t nameCapacity,
                        uint32_t* type, uint8_t* data, uint32_t* dataSize);
} TarvexSimBackend;

#if defined(_WIN32)
#define TARVEXSIM_ENTRY_API __declspec(dllexport)
#else
#define TARVEXSIM_ENTRY_API __attribute__((visibility("default")))
#endif

/* The table, found by name TARVEXSIM_BACKEND_ENTRY. */
TARVEXSIM_ENTRY_API const TarvexSimBackend* TarvexSimBackendTable(void);

#ifdef __cplusplus
}
#endif

#endif
