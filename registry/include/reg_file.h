// SPDX-License-Identifier: MIT
// The text format of Windows' registry editor, read into a Registry.
#pragma once

#include <cstddef>
#include <string>

#include "registry.h"

namespace tarvexreg {

// Parses the bytes of a .reg file; `name` names it in the message. On failure
// returns false with one message "NAME:LINE: what is wrong"; `out` is then left as
// it was.
bool ParseRegText(const std::string& bytes, const std::string& name, Registry& out,
                  std::string& error);

// A machine's device keys take a few KiB each, so this leaves room for large
// exports; a file over it is refused before it is read, at no cost.
constexpr size_t kMostRegFileBytes = 32u << 20;

bool ReadRegFile(const std::string& path, Registry& out, std::string& error);

}  // namespace tarvexreg
