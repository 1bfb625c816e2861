// SPDX-License-Identifier: MIT
// The exported C entry points: check the arguments, choose the backend on first use,
// then forward to its table.
#include "zyndrvx.h"

#include <cinttypes>
#include <string>

#include "backends.h"
#include "echo.h"
#include "failure.h"
#include "settings.h"
#include "zyndrvx_backend.h"
#include "zyndrvx_ext.h"

namespace {

// Holds the one backend in use, the settings it was started on and the last recorded failure, and
// forwards the exported C calls to that backend's table. Start reads the environment and picks the
// bus or the simulator; Chosen does so on the first call that needs a backend. Arguments are
// checked before the backend is reached, and calls that report a reason copy the backend's failure
// text into g_failure. These globals are shared by the entry points without a lock here.
const ZynDrvXBackend* g_backend = nullptr;
zyndrvx::Settings g_settings;
zyndrvx::Failure g_failure;  // behind ZynDrvXLastError()

// The backend's reason for its last failure as the layer's; 0.
uint8_t Failed(const ZynDrvXBackend& backend) {
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    g_failure.Fail("%s", backend.failure());
    return 0;
}

// The pointers lead into g_settings and last only until it is next assigned or changed. An empty
// simState counts as not private, the same as "shared".
ZynDrvXBackendSettings BackendSettings() {
    return {g_settings.simMachine.c_str(), g_settings.simState == "private",
            g_settings.stateDir.c_str(), g_settings.root.c_str(), g_settings.pciIds.c_str()};
}

// Serves from `backend` from now on, started on the settings read last.
bool StartOn(const ZynDrvXBackend& backend) {
    // Set before the start, so that after a failed one Chosen still has a backend, and later calls
    // go to it instead of starting again.
    g_backend = &backend;
    const ZynDrvXBackendSettings settings = BackendSettings();
    return backend.start(&settings) != 0 || Failed(backend);
}

// The simulated machine that the settings name. When it cannot be loaded or started,
// every call fails for that reason, and never reaches the real bus instead.
bool StartSimulator() {
    std::string why;
    if (const ZynDrvXBackend* sim = zyndrvx::LoadSimulator(why)) {
        const std::string& state = g_settings.simState;
        // Empty is accepted and means shared. Other words are refused before the simulator is
        // started, so a misspelt "private" cannot end up on shared state.
        if (!state.empty() && state != "shared" && state != "private") {
            why = "TARVEX_SIM_STATE is \"" + tarvexmsg::Echo(state) +
                  "\"; it must be \"shared\" or \"private\"";
        } else {
            const ZynDrvXBackendSettings settings = BackendSettings();
            if (sim->start(&settings) != 0) {
                // Unlike in StartOn, the simulator becomes the backend only once it has started; a
                // failure falls through to the unavailable backend below, with the reason in
                // `why`.
                g_backend = sim;
                return true;
            }
            why = sim->failure();
        }
    }
    // The unavailable backend's start returns 0, so StartOn records the prefixed reason in
    // g_failure and returns false.
    return StartOn(zyndrvx::UnavailableBackend("sim", "simulated machine: " + why));
}

// TARVEX_SIM chooses the simulated machine; otherwise the real PCI bus. Starting
// again reads the environment again, so a process (a test) can move to another
// root; mappings already handed out are kept.
bool Start() {
    g_settings = zyndrvx::ReadSettings();
    return g_settings.simMachine.empty() ? StartOn(zyndrvx::BusBackend()) : StartSimulator();
}

// Calls made before InitializeZynDrvX start the layer themselves.
const ZynDrvXBackend& Chosen() {
    // The result can be ignored: Start sets g_backend on its failing paths too, so the dereference
    // below never meets null. A failure then shows in the call that follows.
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
    if (value == nullptr) return g_failure.Fail("PciCfgRead: no place for the result");
    const ZynDrvXBackend& backend = Chosen();
    const int read = backend.configRead(bus, device, function, offset, value);
    if (read == ZYNDRVX_BACKEND_READ) return 1;
    // An absent function is recorded apart from other failures, which is what
    // ZynDrvXLastErrorNoFunction reports.
    if (read == ZYNDRVX_BACKEND_NO_FUNCTION)
        return g_failure.FailNoFunction("%s", backend.failure());
    return Failed(backend);
}

void ZYNDRVX_CALL RemoveZynDrvXDriver(void) {
    Chosen().endConfigPhase();
}

uint8_t* ZYNDRVX_CALL MapPhysToLin(const MapRequest* request) {
    if (request == nullptr) {
        g_failure.Fail("MapPhysToLin: no request");
        return nullptr;
    }
    const ZynDrvXBackend& backend = Chosen();
    // Both fields are copied once, so the values checked are the values mapped even if the
    // caller's request changes meanwhile.
    const uint64_t length = request->length;
    const uint64_t physAddr = request->physAddr;
    // What every backend's map takes as given.
    if (length == 0) {
        g_failure.Fail("cannot map a zero-length window at 0x%" PRIx64, physAddr);
        return nullptr;
    }
    // Compares the last byte, not the end, so a window may reach the very top: 0xFFFFFFFFFFFFF000
    // with length 0x1000 ends at 0xFFFFFFFFFFFFFFFF and passes, while length 0x1001 wraps to 0 and
    // is refused. The zero check must come first, or length - 1 would itself wrap.
    if (physAddr + (length - 1) < physAddr) {
        g_failure.Fail("window 0x%" PRIx64 " + 0x%" PRIx64
                       " runs past the end of the address space",
                       physAddr, length);
        return nullptr;
    }
    uint8_t* window = backend.map(length, physAddr);
    if (window == nullptr) Failed(backend);
    return window;
}

void ZYNDRVX_CALL ShutdownZynDrvX(void) {
    Chosen().stop();
}

const char* ZYNDRVX_CALL ZynDrvXLastError(void) {
    return g_failure.text().c_str();
}

uint8_t ZYNDRVX_CALL ZynDrvXLastErrorNoFunction(void) {
    return g_failure.noFunction() ? 1 : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXGetSettings(ZynDrvXSettings* settings) {
    // The caller fills in `size` beforehand; a smaller structure is refused, so nothing is written
    // past its end.
    if (settings == nullptr || settings->size < sizeof(ZynDrvXSettings)) return 0;
    // Reads the environment afresh without starting or changing the backend. The pointers given
    // out below belong to g_settings and end with its next assignment, here or in a start.
    g_settings = zyndrvx::ReadSettings();
    settings->simMachine = g_settings.simMachine.c_str();
    settings->simState = g_settings.simState.c_str();
    settings->root = g_settings.root.c_str();
    settings->pciIds = g_settings.pciIds.c_str();
    return 1;
}

const char* ZYNDRVX_CALL ZynDrvXBackendName(void) {
    // Does not go through Chosen, so asking for the name starts nothing; "" means that no backend
    // has been chosen yet.
    return g_backend != nullptr ? g_backend->name : "";
}

uint8_t ZYNDRVX_CALL ZynDrvXStartSimulator(const char* machineFile) {
    g_settings = zyndrvx::ReadSettings();
    // Null keeps the machine that the environment names. StartSimulator is called either way, so
    // this entry never falls back to the real bus.
    if (machineFile != nullptr) g_settings.simMachine = machineFile;
    return StartSimulator() ? 1 : 0;
}

uint32_t ZYNDRVX_CALL ZynDrvXRootBuses(uint8_t* buses, uint32_t capacity) {
    // A null buffer is passed on with capacity 0, whatever the caller gave, so that a backend that
    // keeps to the capacity writes nothing through it.
    return Chosen().rootBuses(buses, buses != nullptr ? capacity : 0);
}

uint32_t ZYNDRVX_CALL ZynDrvXFunctions(uint16_t* functions, uint32_t capacity) {
    return Chosen().functions(functions, functions != nullptr ? capacity : 0);
}

uint8_t ZYNDRVX_CALL ZynDrvXGetOsVersion(ZynDrvXOsVersion* version) {
    if (version == nullptr || version->size < sizeof(ZynDrvXOsVersion)) return 0;
    const ZynDrvXBackend& backend = Chosen();
    return backend.osVersion(version) != 0 ? 1 : Failed(backend);
}

uint8_t ZYNDRVX_CALL ZynDrvXRegOpenKey(uint32_t root, const ZynDrvXChar* path, ZynDrvXRegKey* key) {
    // The null checks come before Chosen, so a bad call neither starts the layer nor reaches the
    // backend. A 0 from this and the other registry calls leaves g_failure as it was, unless
    // Chosen had to start the layer and that failed.
    return path != nullptr && key != nullptr && Chosen().regOpenKey(root, path, key) != 0 ? 1 : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegEnumKey(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                                       uint32_t capacity) {
    return key != nullptr && name != nullptr && Chosen().regEnumKey(key, index, name, capacity) != 0
               ? 1
               : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegQueryInfoKey(ZynDrvXRegKey key, uint32_t* subkeys,
                                            uint32_t* values) {
    return key != nullptr && subkeys != nullptr && values != nullptr &&
                   Chosen().regQueryInfoKey(key, subkeys, values) != 0
               ? 1
               : 0;
}

uint8_t ZYNDRVX_CALL ZynDrvXRegEnumValue(ZynDrvXRegKey key, uint32_t index, ZynDrvXChar* name,
                                         uint32_t nameCapacity, uint32_t* type, uint8_t* data,
                                         uint32_t* dataSize) {
    return key != nullptr && name != nullptr && type != nullptr && data != nullptr &&
                   dataSize != nullptr &&
                   Chosen().regEnumValue(key, index, name, nameCapacity, type, data, dataSize) != 0
               ? 1
               : 0;
}

}  // extern "C"
