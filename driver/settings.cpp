#include "settings.h"

#include <cstdlib>

namespace zyndrvx {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

Settings ReadSettings() {
    Settings s;
    s.simMachine = Variable("TARVEX_SIM");
    s.simState = Variable("TARVEX_SIM_STATE");
    s.root = Variable("ZYNDRVX_ROOT");
    while (!s.root.empty() && s.root.back() == '/') s.root.pop_back();
    s.pciIds = Variable("TARVEX_PCI_IDS");
    return s;
}

}  // namespace zyndrvx
