// SPDX-License-Identifier: MIT
// The .reg parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarvexreg::Registry registry;
    std::string error;
    // The length goes along with the pointer, so zero bytes in the input reach the parser instead
    // of ending the text.
    tarvexreg::ParseRegText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.reg",
                            registry, error);
    return 0;
}
