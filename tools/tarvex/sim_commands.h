// SPDX-License-Identifier: MIT
// The sim commands are a module of the tool's own: they drive the simulator through
// its C++ interface, so a process loads the simulator library only when it runs
// one. The tool loads the module from the folder `tarvex` beside the libraries (on
// Windows from beside the tool) and calls its one entry point with the command's
// arguments, argv[0] being "sim".
#pragma once

#if defined(_WIN32)
#define TARVEX_SIM_COMMANDS_ENTRY extern "C" __declspec(dllexport)
#else
#define TARVEX_SIM_COMMANDS_ENTRY extern "C" __attribute__((visibility("default")))
#endif

namespace tarvex {

using SimCommandsEntry = int (*)(int argc, char** argv);
constexpr const char* kSimCommandsEntry = "TarvexSimCommands";

}  // namespace tarvex

// The whole of `tarvex sim`; the exit status.
TARVEX_SIM_COMMANDS_ENTRY int TarvexSimCommands(int argc, char** argv);
