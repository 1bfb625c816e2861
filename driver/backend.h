// The operations every backend of the layer provides, as one table of function
// pointers: the C entry points only pick a table and forward to it.
#pragma once

#include <cstdint>
#include <vector>

#include "settings.h"

namespace zyndrvx {

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 0;
};

struct Backend {
    const char* name;
    bool (*start)(const Settings& settings);
    bool (*configRead)(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                       uint32_t* value);
    void (*endConfigPhase)();
    uint8_t* (*map)(uint64_t length, uint64_t physAddr);
    void (*stop)();

    // The root buses of domain 0, ascending.
    std::vector<uint8_t> (*rootBuses)();
    // Every function of domain 0 listed, as bus << 8 | devfn, ascending.
    std::vector<uint16_t> (*functions)();
    bool (*osVersion)(OsVersion& version);
    // The registry, read-only; a key is the backend's own, valid for the process.
    const void* (*regOpenKey)(uint32_t root, const char16_t* path);
    bool (*regEnumKey)(const void* key, uint32_t index, char16_t* name, uint32_t capacity);
    bool (*regQueryInfoKey)(const void* key, uint32_t& subkeys, uint32_t& values);
    bool (*regEnumValue)(const void* key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                         uint32_t& type, uint8_t* data, uint32_t& dataSize);
};

#if defined(_WIN32)
// Windows, where no kernel driver of ours runs: every call fails and says so.
extern const Backend kNoDriverBackend;
#else
// Linux /sys/bus/pci below the root directory of ZYNDRVX_ROOT (default "/").
extern const Backend kSysfsBackend;
#endif

// The simulated machine named by TARVEX_SIM, from the simulator library.
extern const Backend kSimBackend;

}  // namespace zyndrvx
