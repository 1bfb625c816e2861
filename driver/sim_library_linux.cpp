/*
 * Tries the library in the folder of the module holding this code, then by bare name through the
 * loader's own search.
 */
#include "sim_library.h"

#include <dlfcn.h>

namespace zyndrvx {

void* OpenSimulator(std::string& why) {
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&OpenSimulator), &self) != 0 &&
        self.dli_fname != nullptr) {
        std::string path = self.dli_fname;
        // Keeps the slash: "/opt/a/b.so" leaves "/opt/a/"; with no slash, npos + 1 wraps to 0 and
        // empties the path.
        path.erase(path.find_last_of('/') + 1);
        if (void* library = dlopen((path + TARVEXSIM_SONAME).c_str(), RTLD_NOW | RTLD_LOCAL))
            return library;
    }
    if (void* library = dlopen(TARVEXSIM_SONAME, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* error = dlerror();
    why = error != nullptr ? error : "not found";
    return nullptr;
}

void* SimulatorSymbol(void* library, const char* name) {
    return dlsym(library, name);
}

}  // namespace zyndrvx
