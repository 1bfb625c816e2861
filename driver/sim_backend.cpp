// The simulated backend: the machine that TARVEX_SIM names, served by the simulator
// library, which is loaded only now. A machine that cannot be loaded fails the
// start; there is no fallback to real hardware.
#if defined(_WIN32)
#include "sim_library.h"
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "backend.h"
#include "echo.h"
#include "failure.h"
#include "zyndrvx_backend.h"

namespace zyndrvx {
namespace {

const TarvexSimBackend* s_sim = nullptr;
bool s_loaded = false;  // a machine is loaded
std::string s_startError;

#if !defined(_WIN32)
// The simulator beside this library (the build and the install keep them in one
// folder), else wherever the loader finds it.
void* OpenSimulator(std::string& why) {
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&OpenSimulator), &self) != 0 &&
        self.dli_fname != nullptr) {
        std::string path = self.dli_fname;
        path.erase(path.find_last_of('/') + 1);
        if (void* handle = dlopen((path + TARVEXSIM_SONAME).c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    if (void* handle = dlopen(TARVEXSIM_SONAME, RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* error = dlerror();
    why = error != nullptr ? error : "not found";
    return nullptr;
}
#endif

const TarvexSimBackend* Simulator(std::string& why) {
    if (s_sim != nullptr) return s_sim;
    void* handle = OpenSimulator(why);
    if (handle == nullptr) {
        why = "cannot load the simulator library " TARVEXSIM_SONAME ": " + why;
        return nullptr;
    }
    using Entry = const TarvexSimBackend* (*)();
#if defined(_WIN32)
    const auto entry = reinterpret_cast<Entry>(SimulatorSymbol(handle, TARVEXSIM_BACKEND_ENTRY));
#else
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, TARVEXSIM_BACKEND_ENTRY));
#endif
    const TarvexSimBackend* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != TARVEXSIM_BACKEND_VERSION) {
        why = "the simulator library " TARVEXSIM_SONAME
              " is of another version than this driver layer";
        return nullptr;
    }
    s_sim = table;
    return s_sim;
}

bool Start(const Settings& settings) {
    s_loaded = false;
    std::string why;
    const TarvexSimBackend* sim = Simulator(why);
    if (sim != nullptr) {
        if (settings.simState.empty() || settings.simState == "shared" ||
            settings.simState == "private") {
            char error[1024];
            s_loaded = sim->start(settings.simMachine.c_str(), settings.simState == "private",
                                  settings.stateDir.c_str(), settings.pciIds.c_str(), error,
                                  sizeof error) != 0;
            if (!s_loaded) why = error;
        } else {
            why = "TARVEX_SIM_STATE is \"" + tarvexmsg::Echo(settings.simState) +
                  "\"; it must be \"shared\" or \"private\"";
        }
    }
    s_startError = s_loaded ? "" : "simulated machine: " + why;
    return s_loaded || Fail("%s", s_startError.c_str());
}

bool ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value) {
    if (!s_loaded) return Fail("%s", s_startError.c_str());
    char error[1024];
    const int read = s_sim->configRead(bus, device, function, offset, value, error, sizeof error);
    if (read == TARVEXSIM_NO_FUNCTION) return FailNoFunction("%s", error);
    return read != 0 || Fail("%s", error);
}

uint8_t* Map(uint64_t length, uint64_t physAddr) {
    if (!s_loaded) {
        Fail("%s", s_startError.c_str());
        return nullptr;
    }
    char error[1024];
    uint8_t* window = s_sim->map(length, physAddr, error, sizeof error);
    if (window == nullptr) Fail("%s", error);
    return window;
}

// Nothing is held open between the phases of the simulated driver.
void Idle() {}

std::vector<uint8_t> RootBuses() {
    if (!s_loaded) return {0};
    std::vector<uint8_t> roots(256);
    roots.resize(std::min<size_t>(s_sim->rootBuses(roots.data(), 256), 256));
    return roots;
}

std::vector<uint16_t> Functions() {
    if (!s_loaded) return {};
    std::vector<uint16_t> listed(s_sim->functions(nullptr, 0));
    listed.resize(std::min<size_t>(
        s_sim->functions(listed.data(), static_cast<uint32_t>(listed.size())), listed.size()));
    return listed;
}

bool Version(OsVersion& version) {
    if (!s_loaded) return Fail("%s", s_startError.c_str());
    s_sim->osVersion(&version.major, &version.minor, &version.platformId);
    version.build = 0;
    return true;
}

const void* RegOpenKey(uint32_t root, const char16_t* path) {
    return s_loaded ? s_sim->regOpenKey(root, path) : nullptr;
}

bool RegEnumKey(const void* key, uint32_t index, char16_t* name, uint32_t capacity) {
    return s_loaded && s_sim->regEnumKey(key, index, name, capacity) != 0;
}

bool RegQueryInfoKey(const void* key, uint32_t& subkeys, uint32_t& values) {
    return s_loaded && s_sim->regQueryInfoKey(key, &subkeys, &values) != 0;
}

bool RegEnumValue(const void* key, uint32_t index, char16_t* name, uint32_t nameCapacity,
                  uint32_t& type, uint8_t* data, uint32_t& dataSize) {
    return s_loaded &&
           s_sim->regEnumValue(key, index, name, nameCapacity, &type, data, &dataSize) != 0;
}

}  // namespace

const Backend kSimBackend = {
    "sim",      Start,      ConfigRead,      Idle,         Map, Idle, RootBuses, Functions, Version,
    RegOpenKey, RegEnumKey, RegQueryInfoKey, RegEnumValue,
};

}  // namespace zyndrvx
