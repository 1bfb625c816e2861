// SPDX-License-Identifier: MIT
// The environment of the layer, read in this one place at every start.
#pragma once

#include <string>

namespace zyndrvx {

struct Settings {
    std::string simMachine;  // TARVEX_SIM: a machine file, "" for the real bus
    std::string simState;    // TARVEX_SIM_STATE: "shared", "private", "" for shared
    std::string stateDir;    // where shared state lives: XDG_RUNTIME_DIR, else the cache folder
    std::string root;        // ZYNDRVX_ROOT without trailing '/'; "" for "/"
    std::string pciIds;      // TARVEX_PCI_IDS: the PCI ID database, "" for the standard places
};

Settings ReadSettings();

}  // namespace zyndrvx
