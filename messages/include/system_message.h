// SPDX-License-Identifier: MIT
// The operating system's own text for an error code, for failure texts that name
// what the system refused. Windows only: elsewhere strerror says it.
#pragma once

#include <cstdint>
#include <string>

namespace tarvexmsg {

// Windows' message for `code` (a GetLastError value) without its closing full stop
// and line break, or "error N" when Windows has none.
std::string SystemMessage(uint32_t code);

}  // namespace tarvexmsg
