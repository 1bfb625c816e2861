// SPDX-License-Identifier: MIT
// The machine-file loader on arbitrary bytes, through a file as the simulator reads it.
// The file lies in a folder of this run's own, made private, so that nothing planted
// in /tmp is followed or written through.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine.h"

namespace {

std::string g_folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

// The file in a fresh folder of mode 0700, removed when the run ends.
const std::string& InputPath() {
    static const std::string path = [] {
        std::string folder =
            (std::filesystem::temp_directory_path() / "tarvex-machine-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            std::perror("machine_file_fuzz: mkdtemp");
            std::abort();
        }
        g_folder = folder;
        std::atexit(RemoveFolder);
        return folder + "/input.toml";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    tarvexsim::MachineDesc machine;
    std::string error;
    tarvexsim::ReadMachineFile(path, machine, error);
    return 0;
}
