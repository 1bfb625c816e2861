// SPDX-License-Identifier: MIT
// Input repeated in a message, made safe to show: bytes that are not printable
// ASCII are written as \xHH, and text past `most` bytes is cut, with "..." and the
// length it had, so that neither a huge value nor terminal escapes reach the
// user's screen whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvexmsg {

std::string Echo(std::string_view text, size_t most = 64);

// Where a file's path is repeated: paths run longer than other values.
constexpr size_t kMostPathBytes = 512;

}  // namespace tarvexmsg
