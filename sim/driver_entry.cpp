// SPDX-License-Identifier: MIT
// The simulated machine as a backend of the driver layer: the contract's table over
// the machine of this process, which `start` loads.
#include <algorithm>
#include <string>
#include <utility>

#include "sim_api.h"
#include "simulator.h"
#include "zyndrvx_backend_registry.h"

namespace tarvexsim {
namespace {

// Answers the driver layer's calls from one simulated machine held for the whole process. Start
// loads it, and until that succeeds the other calls report failure or an empty result. Failures
// leave their reason in one shared string, which LastFailure hands out, while the exported table
// ties these functions to the in-memory registry helpers.
Machine* s_machine = nullptr;
std::string s_failure;

// Returns 0, the failing result, so that callers can record a reason and return in one statement.
// A later success does not clear the text.
int Failed(std::string why) {
    s_failure = std::move(why);
    return 0;
}

constexpr char kNotStarted[] = "the simulated machine has not been loaded";

int Start(const ZynDrvXBackendSettings* settings) {
    MachineOptions options;
    options.privateState = settings->privateState != 0;
    options.stateDir = settings->stateDir;
    options.pciIds = settings->pciIds;
    std::string why;
    // A failed load also overwrites the pointer with null, so a machine loaded earlier is no
    // longer used.
    s_machine = Machine::Load(settings->machine, options, why);
    return s_machine != nullptr ? 1 : Failed(why);
}

int ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value) {
    if (s_machine == nullptr) return Failed(kNotStarted);
    std::string why;
    if (s_machine->ConfigRead(bus, device, function, offset, *value, why))
        return ZYNDRVX_BACKEND_READ;
    Failed(why);
    // A valid address with nothing behind it means no function; device 32, or a refused read of a
    // function that exists, means failure. The reason is recorded in both cases.
    const bool address = device <= 31 && function <= 7;
    return address && !s_machine->HasFunction(bus, device, function) ? ZYNDRVX_BACKEND_NO_FUNCTION
                                                                     : ZYNDRVX_BACKEND_FAILED;
}

uint8_t* Map(uint64_t length, uint64_t physAddr) {
    if (s_machine == nullptr) {
        Failed(kNotStarted);
        return nullptr;
    }
    std::string why;
    uint8_t* window = s_machine->Map(length, physAddr, why);
    if (window == nullptr) Failed(why);
    return window;
}

// Nothing is held open between the phases of the simulated driver.
void Idle() {}

uint32_t RootBuses(uint8_t* buses, uint32_t capacity) {
    if (s_machine == nullptr) return 0;
    const std::vector<uint8_t>& roots = s_machine->desc().rootBuses;
    for (size_t i = 0; i < roots.size() && i < capacity; ++i) buses[i] = roots[i];
    // The full count is returned even when the buffer is shorter: three roots with a capacity of 2
    // write two entries and return 3.
    return static_cast<uint32_t>(roots.size());
}

uint32_t Functions(uint16_t* functions, uint32_t capacity) {
    if (s_machine == nullptr) return 0;
    std::vector<uint16_t> listed;
    // Functions the machine does not currently report are skipped. The bus goes in the high byte,
    // so sorting orders by bus first, and sorting before the copy means a short buffer gets the
    // lowest addresses.
    for (const FunctionDesc& f : s_machine->desc().functions)
        if (s_machine->HasFunction(f.address.bus, f.address.device, f.address.function))
            listed.push_back(static_cast<uint16_t>(f.address.bus << 8 | f.address.devfn()));
    std::sort(listed.begin(), listed.end());
    for (size_t i = 0; i < listed.size() && i < capacity; ++i) functions[i] = listed[i];
    return static_cast<uint32_t>(listed.size());
}

// The Windows version the machine reports; it names no build.
int Version(ZynDrvXOsVersion* version) {
    if (s_machine == nullptr) return Failed(kNotStarted);
    const OsVersion& os = s_machine->desc().os;
    version->major = os.major;
    version->minor = os.minor;
    version->build = 0;
    version->platformId = os.platformId;
    return 1;
}

int RegOpenKey(uint32_t root, const ZynDrvXChar* path, ZynDrvXRegKey* key) {
    return s_machine != nullptr ? zyndrvx::InMemoryOpenKey(s_machine->registry(), root, path, key)
                                : 0;
}

const char* LastFailure() {
    // The pointer refers to the shared string's own storage, so the next recorded failure may
    // invalidate it; copy the text to keep it.
    return s_failure.c_str();
}

// The entries are matched by position, so their order must follow the fields of ZynDrvXBackend.
// Idle fills two slots because neither needs any work here.
const ZynDrvXBackend kTable = {
    ZYNDRVX_BACKEND_VERSION,
    "sim",
    Start,
    ConfigRead,
    Idle,
    Map,
    Idle,
    RootBuses,
    Functions,
    Version,
    RegOpenKey,
    zyndrvx::InMemoryEnumKey,
    zyndrvx::InMemoryQueryInfoKey,
    zyndrvx::InMemoryEnumValue,
    LastFailure,
};

}  // namespace
}  // namespace tarvexsim

// The table, found by its name ZYNDRVX_SIM_BACKEND_ENTRY.
extern "C" TARVEXSIM_API const ZynDrvXBackend* TarvexSimBackendTable(void) {
    return &tarvexsim::kTable;
}
