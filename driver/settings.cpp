// SPDX-License-Identifier: MIT
#include "settings.h"

#include <cstdlib>

#include "unix_home.h"

namespace zyndrvx {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The user's private runtime folder, as the XDG base directories have it, else (as
// GLib does) the user's cache folder; a relative path counts as none. One rule for
// Linux and Wine, whose programs see the Unix environment: so a Linux and a Windows
// process of one user on one machine file share one state.
std::string StateDir() {
    const auto absolute = [](std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return !dir.empty() && dir[0] == '/' ? dir : "";
    };
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        if (std::string dir = absolute(Variable(name)); !dir.empty()) return dir;
    const std::string home = absolute(UnixHome());
    return home.empty() ? "" : (home == "/" ? "" : home) + "/.cache";
}

}  // namespace

Settings ReadSettings() {
    Settings s;
    s.simMachine = Variable("TARVEX_SIM");
    s.simState = Variable("TARVEX_SIM_STATE");
    s.stateDir = StateDir();
    s.root = Variable("ZYNDRVX_ROOT");
    while (!s.root.empty() && s.root.back() == '/') s.root.pop_back();
    s.pciIds = Variable("TARVEX_PCI_IDS");
    return s;
}

}  // namespace zyndrvx
