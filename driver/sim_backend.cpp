// The simulated backend: the table that the simulator library exports, loaded only
// when a machine is asked for.
#if defined(_WIN32)
#include "sim_library.h"
#else
#include <dlfcn.h>
#endif

#include "backends.h"

namespace zyndrvx {
namespace {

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

}  // namespace

const ZynDrvXBackend* LoadSimulator(std::string& why) {
    static const ZynDrvXBackend* s_table = nullptr;
    if (s_table != nullptr) return s_table;
    void* handle = OpenSimulator(why);
    if (handle == nullptr) {
        why = "cannot load the simulator library " TARVEXSIM_SONAME ": " + why;
        return nullptr;
    }
#if defined(_WIN32)
    const auto entry =
        reinterpret_cast<ZynDrvXBackendEntry>(SimulatorSymbol(handle, ZYNDRVX_SIM_BACKEND_ENTRY));
#else
    const auto entry =
        reinterpret_cast<ZynDrvXBackendEntry>(dlsym(handle, ZYNDRVX_SIM_BACKEND_ENTRY));
#endif
    const ZynDrvXBackend* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != ZYNDRVX_BACKEND_VERSION) {
        why = "the simulator library " TARVEXSIM_SONAME
              " is of another version than this driver layer";
        return nullptr;
    }
    s_table = table;
    return s_table;
}

}  // namespace zyndrvx
