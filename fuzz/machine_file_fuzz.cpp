// The machine-file loader on arbitrary bytes, through a file as the simulator reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        "/tmp/tarvex-machine-fuzz-" + std::to_string(::getpid()) + ".toml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    tarvexsim::MachineDesc machine;
    std::string error;
    tarvexsim::ReadMachineFile(path, machine, error);
    return 0;
}
