// The operations every backend of the layer provides, as one table of function
// pointers: the C entry points only pick a table and forward to it.
#pragma once

#include <cstdint>

namespace zyndrvx {

struct Backend {
    const char* name;
    bool (*start)();
    bool (*configRead)(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                       uint32_t* value);
    void (*endConfigPhase)();
    uint8_t* (*map)(uint64_t length, uint64_t physAddr);
    void (*stop)();
};

// Linux /sys/bus/pci below the root directory of ZYNDRVX_ROOT (default "/").
extern const Backend kSysfsBackend;

// The simulated machine named by TARVEX_SIM.
extern const Backend kSimBackend;

}  // namespace zyndrvx
