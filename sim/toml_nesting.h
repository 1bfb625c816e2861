// SPDX-License-Identifier: MIT
// How deep a TOML text nests, measured before toml++ parses it: a rough reader that
// refuses a deep text at its first line past kMaxNesting before any tree is built.
// It is the fast path to that message; what bounds the depth is the check of the
// parsed tree (toml_depth.h), which no way of writing the text can pass by.
#pragma once

#include <string>
#include <string_view>

namespace tarvexsim {

constexpr int kMaxNesting = 64;

// False at the first line of `text`, read from `file`, whose keys, tables or arrays
// go past kMaxNesting levels; `error` then says "FILE:LINE: ...".
bool CheckNesting(std::string_view text, const std::string& file, std::string& error);

// "FILE:LINE: keys, tables and arrays nest more than 64 levels deep".
std::string NestingError(const std::string& file, int line);

}  // namespace tarvexsim
