// The text format of Windows' registry editor, read into a Registry.
#pragma once

#include <string>

#include "registry.h"

namespace tarvexreg {

// Parses the bytes of a .reg file; `name` names it in the message. On failure
// returns false with one message "NAME:LINE: what is wrong"; `out` is then left as
// it was.
bool ParseRegText(const std::string& bytes, const std::string& name, Registry& out,
                  std::string& error);

bool ReadRegFile(const std::string& path, Registry& out, std::string& error);

}  // namespace tarvexreg
