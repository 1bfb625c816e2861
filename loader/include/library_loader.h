// SPDX-License-Identifier: MIT
// Loading a library of ours at run time: from the folder of a module already in
// this process (the build and an install keep our libraries side by side), else
// wherever the system's loader finds it. The driver layer loads the simulator this
// way, the tool its sim commands. One implementation per system.
#pragma once

#include <string>

namespace tarvexload {

// Opens `file` from the folder of the module that holds the code at `anchor`, else
// by the loader's search; null with the loader's reason in `why`.
void* OpenBeside(const void* anchor, const char* file, std::string& why);

// An exported function of `library`, or null with the loader's reason in `why`.
void* Symbol(void* library, const char* name, std::string& why);

}  // namespace tarvexload
