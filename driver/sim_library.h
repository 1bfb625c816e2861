// Loading the simulator DLL on Windows: TarvexSim.dll beside ZynDrvX32.dll, as the
// build and an install keep them, else wherever the loader finds it.
#pragma once

#include <string>

namespace zyndrvx {

// The simulator's module, or null with the loader's reason in `why`.
void* OpenSimulator(std::string& why);

// An exported function of the simulator's module, or null.
void* SimulatorSymbol(void* module, const char* name);

}  // namespace zyndrvx
