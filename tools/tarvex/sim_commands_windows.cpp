// tarvex sim on Windows: the module of the sim commands, a DLL beside the tool,
// where the loader looks first.
#include <windows.h>

#include "cli.h"
#include "sim_commands.h"
#include "system_message.h"

namespace tarvex {

int RunSim(int argc, char** argv) {
    HMODULE module = LoadLibraryA(TARVEX_SIM_COMMANDS_FILE);
    if (module == nullptr)
        return Error("cannot load the sim commands %s: %s", TARVEX_SIM_COMMANDS_FILE,
                     tarvexmsg::SystemMessage(GetLastError()).c_str());
    const auto entry = reinterpret_cast<SimCommandsEntry>(
        reinterpret_cast<void*>(GetProcAddress(module, kSimCommandsEntry)));
    if (entry == nullptr)
        return Error("%s is not the module of the sim commands: %s", TARVEX_SIM_COMMANDS_FILE,
                     tarvexmsg::SystemMessage(GetLastError()).c_str());
    return entry(argc, argv);
}

}  // namespace tarvex
