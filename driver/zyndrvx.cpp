// The exported C entry points: choose the backend on first use, then forward.
#include "zyndrvx.h"

#include "backend.h"
#include "failure.h"
#include "settings.h"
#include "zyndrvx_ext.h"

namespace {

const zyndrvx::Backend* g_backend = nullptr;
zyndrvx::Settings g_settings;

// TARVEX_SIM chooses the simulated machine; otherwise the real PCI bus. Starting
// again reads the environment again, so a process (a test) can move to another
// root; mappings already handed out are kept.
bool Start() {
    g_settings = zyndrvx::ReadSettings();
#if defined(_WIN32)
    g_backend = g_settings.simMachine.empty() ? &zyndrvx::kNoDriverBackend : &zyndrvx::kSimBackend;
#else
    g_backend = g_settings.simMachine.empty() ? &zyndrvx::kSysfsBackend : &zyndrvx::kSimBackend;
#endif
    return g_backend->start(g_settings);
}

// Calls made before InitializeZynDrvX start the layer themselves.
const zyndrvx::Backend& Chosen() {
    if (g_backend == nullptr) Start();
    return *g_backend;
}

}  // namespace

extern "C" {

uint8_t ZYNDRVX_CALL InitializeZynDrvX(void) {
    return Start() ? 1 : 0;
}

uint8_t ZYNDRVX_CALL PciCfgRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                                uint32_t* value) {
    if (value == nullptr) return zyndrvx::Fail("PciCfgRead: no place for the result");
    return Chosen().configRead(bus, device, function, offset, value) ? 1 : 0;
}

void ZYNDRVX_CALL RemoveZynDrvXDriver(void) {
    Chosen().endConfigPhase();
}

uint8_t* ZYNDRVX_CALL MapPhysToLin(const MapRequest* request) {
    if (request == nullptr) {
        zyndrvx::Fail("MapPhysToLin: no request");
        return nullptr;
    }
    return Chosen().map(request->length, request->physAddr);
}

void ZYNDRVX_CALL ShutdownZynDrvX(void) {
    Chosen().stop();
}

const char* ZYNDRVX_CALL ZynDrvXLastError(void) {
    return zyndrvx::LastError().c_str();
}

uint8_t ZYNDRVX_CALL ZynDrvXLastErrorNoFunction(void) {
    return zyndrvx::LastErrorIsNoFunction() ? 1 : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXGetSettings(ZynDrvXSettings* settings) {
    if (settings == nullptr || settings->size < sizeof(ZynDrvXSettings)) return 0;
    g_settings = zyndrvx::ReadSettings();
    settings->simMachine = g_settings.simMachine.c_str();
    settings->simState = g_settings.simState.c_str();
    settings->root = g_settings.root.c_str();
    settings->pciIds = g_settings.pciIds.c_str();
    return 1;
}

const char* ZYNDRVX_CALL ZynDrvXBackendName(void) {
    return g_backend != nullptr ? g_backend->name : "";
}

uint8_t ZYNDRVX_CALL ZynDrvXStartSimulator(const char* machineFile) {
    g_settings = zyndrvx::ReadSettings();
    if (machineFile != nullptr) g_settings.simMachine = machineFile;
    g_backend = &zyndrvx::kSimBackend;
    return g_backend->start(g_settings) ? 1 : 0;
}

uint32_t ZYNDRVX_CALL ZynDrvXRootBuses(uint8_t* buses, uint32_t capacity) {
    const std::vector<uint8_t> roots = Chosen().rootBuses();
    for (size_t i = 0; i < roots.size() && i < capacity && buses != nullptr; ++i)
        buses[i] = roots[i];
    return static_cast<uint32_t>(roots.size());
}

uint32_t ZYNDRVX_CALL ZynDrvXFunctions(uint16_t* functions, uint32_t capacity) {
    const std::vector<uint16_t> listed = Chosen().functions();
    for (size_t i = 0; i < listed.size() && i < capacity && functions != nullptr; ++i)
        functions[i] = listed[i];
    return static_cast<uint32_t>(listed.size());
}

uint8_t ZYNDRVX_CALL ZynDrvXGetOsVersion(ZynDrvXOsVersion* version) {
    if (version == nullptr || version->size < sizeof(ZynDrvXOsVersion)) return 0;
    zyndrvx::OsVersion v;
    if (!Chosen().osVersion(v)) return 0;
    version->major = v.major;
    version->minor = v.minor;
    version->build = v.build;
    version->platformId = v.platformId;
    return 1;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegOpenKey(uint32_t root, const ZynDrvXChar* path, ZynDrvXRegKey* key) {
    if (path == nullptr || key == nullptr) return 0;
    const void* found = Chosen().regOpenKey(root, path);
    if (found == nullptr) return 0;
    *key = static_cast<ZynDrvXRegKey>(found);
    return 1;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegEnumKey(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                                       uint32_t capacity) {
    return key != nullptr && name != nullptr && Chosen().regEnumKey(key, index, name, capacity) ? 1
                                                                                                : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegQueryInfoKey(ZynDrvXRegKey key, uint32_t* subkeys,
                                            uint32_t* values) {
    return key != nullptr && subkeys != nullptr && values != nullptr &&
                   Chosen().regQueryInfoKey(key, *subkeys, *values)
               ? 1
               : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegEnumValue(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                                         uint32_t nameCapacity, uint32_t* type, uint8_t* data,
                                         uint32_t* dataSize) {
    return key != nullptr && name != nullptr && type != nullptr && data != nullptr &&
                   dataSize != nullptr &&
                   Chosen().regEnumValue(key, index, name, nameCapacity, *type, data, *dataSize)
               ? 1
               : 0;
}

}  // extern "C"
