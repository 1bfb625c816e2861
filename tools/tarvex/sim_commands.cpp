// SPDX-License-Identifier: MIT
// tarvex sim: the module of the sim commands, in the folder `tarvex` beside the card
// library (the build and the install keep our libraries in one folder; on Windows
// it sits beside the tool too).
#include <string>

#include "cli.h"
#include "library_loader.h"
#include "ortex.h"
#include "sim_commands.h"

namespace tarvex {

int RunSim(int argc, char** argv) {
    std::string why;
    void* module = tarvexload::OpenBeside(reinterpret_cast<const void*>(&Ortex_LibVersion),
                                          TARVEX_SIM_COMMANDS_FILE, why);
    if (module == nullptr) return Error("cannot load the sim commands: %s", why.c_str());
    const auto entry =
        reinterpret_cast<SimCommandsEntry>(tarvexload::Symbol(module, kSimCommandsEntry, why));
    if (entry == nullptr)
        return Error("%s is not the module of the sim commands: %s", TARVEX_SIM_COMMANDS_FILE,
                     why.c_str());
    return entry(argc, argv);
}

}  // namespace tarvex
