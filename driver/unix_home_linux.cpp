// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "unix_home.h"

namespace zyndrvx {

// Gives HOME as the environment has it; unset becomes "", since null cannot initialise a
// std::string.
std::string UnixHome() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

}  // namespace zyndrvx
