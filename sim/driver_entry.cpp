// The simulated machine's entry points for the driver layer, over the machine of
// this process.
#include <algorithm>
#include <cstring>
#include <string>

#include "registry_access.h"
#include "simulator.h"
#include "zyndrvx_backend.h"

namespace tarvexsim {
namespace {

Machine* s_machine = nullptr;

int Failed(const std::string& why, char* error, size_t errorSize) {
    if (error != nullptr && errorSize > 0) {
        const size_t n = std::min(why.size(), errorSize - 1);
        std::memcpy(error, why.data(), n);
        error[n] = '\0';
    }
    return 0;
}

const std::string kNotStarted = "the simulated machine has not been loaded";

int Start(const char* machineFile, int privateState, const char* stateDir, const char* pciIds,
          char* error, size_t errorSize) {
    MachineOptions options;
    options.privateState = privateState != 0;
    options.stateDir = stateDir != nullptr ? stateDir : "";
    options.pciIds = pciIds != nullptr ? pciIds : "";
    std::string why;
    s_machine = Machine::Load(machineFile != nullptr ? machineFile : "", options, why);
    return s_machine != nullptr ? 1 : Failed(why, error, errorSize);
}

int ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value,
               char* error, size_t errorSize) {
    if (s_machine == nullptr) return Failed(kNotStarted, error, errorSize);
    std::string why;
    if (s_machine->ConfigRead(bus, device, function, offset, *value, why)) return 1;
    Failed(why, error, errorSize);
    const bool address = device <= 31 && function <= 7;
    return address && !s_machine->HasFunction(bus, device, function) ? TARVEXSIM_NO_FUNCTION : 0;
}

uint8_t* Map(uint64_t length, uint64_t physAddr, char* error, size_t errorSize) {
    if (s_machine == nullptr) {
        Failed(kNotStarted, error, errorSize);
        return nullptr;
    }
    std::string why;
    uint8_t* window = s_machine->Map(length, physAddr, why);
    if (window == nullptr) Failed(why, error, errorSize);
    return window;
}

uint32_t RootBuses(uint8_t* buses, uint32_t capacity) {
    if (s_machine == nullptr) return 0;
    const std::vector<uint8_t>& roots = s_machine->desc().rootBuses;
    for (size_t i = 0; i < roots.size() && i < capacity; ++i) buses[i] = roots[i];
    return static_cast<uint32_t>(roots.size());
}

uint32_t Functions(uint16_t* functions, uint32_t capacity) {
    if (s_machine == nullptr) return 0;
    std::vector<uint16_t> listed;
    for (const FunctionDesc& f : s_machine->desc().functions)
        listed.push_back(static_cast<uint16_t>(f.address.bus << 8 | f.address.devfn()));
    std::sort(listed.begin(), listed.end());
    for (size_t i = 0; i < listed.size() && i < capacity; ++i) functions[i] = listed[i];
    return static_cast<uint32_t>(listed.size());
}

void OsVersion(uint32_t* major, uint32_t* minor, uint32_t* platformId) {
    const tarvexsim::OsVersion os =
        s_machine != nullptr ? s_machine->desc().os : tarvexsim::OsVersion{};
    *major = os.major;
    *minor = os.minor;
    *platformId = os.platformId;
}

const tarvexreg::RegistryKey* Key(const void* key) {
    return static_cast<const tarvexreg::RegistryKey*>(key);
}

const void* RegOpenKey(uint32_t root, const char16_t* path) {
    return s_machine != nullptr ? tarvexreg::OpenRegistryKey(s_machine->registry(), root, path)
                                : nullptr;
}

int RegEnumKey(const void* key, uint32_t index, char16_t* name, uint32_t capacity) {
    return key != nullptr && tarvexreg::EnumRegistryKey(*Key(key), index, name, capacity) ? 1 : 0;
}

int RegQueryInfoKey(const void* key, uint32_t* subkeys, uint32_t* values) {
    if (key == nullptr || subkeys == nullptr || values == nullptr) return 0;
    tarvexreg::CountRegistryKey(*Key(key), *subkeys, *values);
    return 1;
}

int RegEnumValue(const void* key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                 uint32_t* type, uint8_t* data, uint32_t* dataSize) {
    return key != nullptr && type != nullptr && dataSize != nullptr &&
                   tarvexreg::EnumRegistryValue(*Key(key), index, name, nameCapacity, *type, data,
                                                *dataSize)
               ? 1
               : 0;
}

const TarvexSimBackend kTable = {
    TARVEXSIM_BACKEND_VERSION,
    Start,
    ConfigRead,
    Map,
    RootBuses,
    Functions,
    OsVersion,
    RegOpenKey,
    RegEnumKey,
    RegQueryInfoKey,
    RegEnumValue,
};

}  // namespace
}  // namespace tarvexsim

extern "C" const TarvexSimBackend* TarvexSimBackendTable(void) {
    return &tarvexsim::kTable;
}
