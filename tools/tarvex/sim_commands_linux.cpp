// tarvex sim on Linux: the module of the sim commands, which sits beside the
// libraries (the build and the install keep them in one folder).
#include <dlfcn.h>
#include <limits.h>

#include <string>

#include "cli.h"
#include "sim_commands.h"

namespace tarvex {
namespace {

// The folder of the card library this process loaded, with a trailing '/'; "" when
// the loader cannot tell, and the module is then looked for on the loader's path.
std::string LibraryFolder() {
    void* library = dlopen(TARVEX_ORTEX_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return "";
    char folder[PATH_MAX];
    const bool known = dlinfo(library, RTLD_DI_ORIGIN, folder) == 0;
    dlclose(library);
    return known ? std::string(folder) + "/" : "";
}

}  // namespace

int RunSim(int argc, char** argv) {
    const std::string path = LibraryFolder() + TARVEX_SIM_COMMANDS_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Error("cannot load the sim commands: %s", dlerror());
    const auto entry = reinterpret_cast<SimCommandsEntry>(dlsym(module, kSimCommandsEntry));
    if (entry == nullptr)
        return Error("%s is not the module of the sim commands: %s", path.c_str(), dlerror());
    return entry(argc, argv);
}

}  // namespace tarvex
