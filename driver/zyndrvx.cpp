// The exported C entry points: choose the backend on first use, then forward.
#include "zyndrvx.h"

#include <cstdlib>

#include "backend.h"
#include "last_error.h"

namespace {

const zyndrvx::Backend* g_backend = nullptr;

// TARVEX_SIM chooses the simulated machine; otherwise the real PCI bus. Starting
// again reads the environment again, so a process (a test) can move to another
// root; mappings already handed out are kept.
bool Start() {
    const char* sim = std::getenv("TARVEX_SIM");
    g_backend = sim != nullptr && *sim != '\0' ? &zyndrvx::kSimBackend : &zyndrvx::kSysfsBackend;
    return g_backend->start();
}

// Calls made before InitializeZynDrvX start the layer themselves.
const zyndrvx::Backend& Chosen() {
    if (g_backend == nullptr) Start();
    return *g_backend;
}

}  // namespace

extern "C" {

uint8_t ZYNDRVX_CALL InitializeZynDrvX(void) { return Start() ? 1 : 0; }

uint8_t ZYNDRVX_CALL PciCfgRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                                uint32_t* value) {
    if (value == nullptr) return zyndrvx::Fail("PciCfgRead: no place for the result");
    return Chosen().configRead(bus, device, function, offset, value) ? 1 : 0;
}

void ZYNDRVX_CALL RemoveZynDrvXDriver(void) { Chosen().endConfigPhase(); }

uint8_t* ZYNDRVX_CALL MapPhysToLin(const MapRequest* request) {
    if (request == nullptr) {
        zyndrvx::Fail("MapPhysToLin: no request");
        return nullptr;
    }
    return Chosen().map(request->length, request->physAddr);
}

void ZYNDRVX_CALL ShutdownZynDrvX(void) { Chosen().stop(); }

const char* ZYNDRVX_CALL ZynDrvXLastError(void) { return zyndrvx::LastError().c_str(); }

}  // extern "C"
