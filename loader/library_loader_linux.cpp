// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include "library_loader.h"

namespace tarvexload {

// Tries the folder of the module that holds `anchor`, then the loader's own search, and resolves
// symbols in what was opened. Failures come back as null with the text of dlerror.
void* OpenBeside(const void* anchor, const char* file, std::string& why) {
    Dl_info module{};
    if (dladdr(anchor, &module) != 0 && module.dli_fname != nullptr) {
        std::string path = module.dli_fname;
        // "/opt/a/libb.so" becomes "/opt/a/"; without a slash, npos + 1 is 0 and the whole name
        // goes.
        path.erase(path.find_last_of('/') + 1);
        if (void* library = dlopen((path + file).c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    }
    if (void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL)) return library;
    const char* error = dlerror();
    why = error != nullptr ? error : "not found";
    return nullptr;
}

void* Symbol(void* library, const char* name, std::string& why) {
    // Clears an older error, so that the text read below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : std::string("no function ") + name;
    }
    return symbol;
}

}  // namespace tarvexload
