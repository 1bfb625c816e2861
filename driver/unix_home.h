// SPDX-License-Identifier: MIT
// The user's home folder on the Unix system under the program, where the cache
// folder of the shared state lies when the environment names no other.
#pragma once

#include <string>

namespace zyndrvx {

// HOME on Linux; under Wine, the folder that HOME names for Wine (which does not pass
// HOME itself on to its programs); "" when there is none, and on Windows itself.
std::string UnixHome();

}  // namespace zyndrvx
