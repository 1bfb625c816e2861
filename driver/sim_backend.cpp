// The simulated backend: the machine that TARVEX_SIM names, from the sim library.
// A machine that cannot be loaded fails the start; there is no fallback to real
// hardware.
#include <cstdlib>
#include <string>

#include "backend.h"
#include "last_error.h"
#include "simulator.h"

namespace zyndrvx {
namespace {

tarvexsim::Machine* s_machine = nullptr;
std::string s_startError;

bool Start() {
    const char* path = std::getenv("TARVEX_SIM");
    std::string error;
    s_machine = tarvexsim::Machine::Load(path != nullptr ? path : "", error);
    s_startError = s_machine != nullptr ? "" : "simulated machine: " + error;
    return s_machine != nullptr || Fail("%s", s_startError.c_str());
}

bool ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value) {
    if (s_machine == nullptr) return Fail("%s", s_startError.c_str());
    std::string error;
    return s_machine->ConfigRead(bus, device, function, offset, *value, error) ||
           Fail("%s", error.c_str());
}

uint8_t* Map(uint64_t length, uint64_t physAddr) {
    if (s_machine == nullptr) {
        Fail("%s", s_startError.c_str());
        return nullptr;
    }
    std::string error;
    uint8_t* window = s_machine->Map(length, physAddr, error);
    if (window == nullptr) Fail("%s", error.c_str());
    return window;
}

// Nothing is held open between the phases of the simulated driver.
void Idle() {}

}  // namespace

const Backend kSimBackend = {"sim", Start, ConfigRead, Idle, Map, Idle};

}  // namespace zyndrvx
