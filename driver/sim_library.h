// Loading the simulator library: TarvexSim beside ZynDrvX32, as the build and an
// install keep them, else wherever the system's loader finds it. One
// implementation per system.
#pragma once

#include <string>

namespace zyndrvx {

// The simulator's library, or null with the loader's reason in `why`.
void* OpenSimulator(std::string& why);

// An exported function of the simulator's library, or null.
void* SimulatorSymbol(void* library, const char* name);

}  // namespace zyndrvx
