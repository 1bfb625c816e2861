// SPDX-License-Identifier: MIT
// Work run on a thread of its own whose stack holds `stackBytes`: for a recursive
// parser whose depth its input chooses. The caller waits for the work to end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tarvexsim {

// False, with `error` saying why, when no such thread can be made; the work then
// has not run. The work must not throw.
bool RunOnLargeStack(size_t stackBytes, const std::function<void()>& work, std::string& error);

}  // namespace tarvexsim
