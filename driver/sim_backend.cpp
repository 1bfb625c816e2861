// SPDX-License-Identifier: MIT
// The simulated backend: the table that the simulator library exports, loaded only
// when a machine is asked for.
#include "backends.h"
#include "library_loader.h"

namespace zyndrvx {

const ZynDrvXBackend* LoadSimulator(std::string& why) {
    static const ZynDrvXBackend* s_table = nullptr;
    if (s_table != nullptr) return s_table;
    // Beside this library, as the build and an install keep them.
    void* library = tarvexload::OpenBeside(reinterpret_cast<const void*>(&LoadSimulator),
                                           TARVEXSIM_SONAME, why);
    if (library == nullptr) {
        why = "cannot load the simulator library " TARVEXSIM_SONAME ": " + why;
        return nullptr;
    }
    const auto entry = reinterpret_cast<ZynDrvXBackendEntry>(
        tarvexload::Symbol(library, ZYNDRVX_SIM_BACKEND_ENTRY, why));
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
