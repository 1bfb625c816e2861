// How deep a TOML text nests, measured before toml++ parses it. toml++ makes a
// table of every part of a dotted key or a table header, and nests arrays and
// inline tables as deep as the text does, recursively; it keeps no bound on dotted
// keys. So that no file can exhaust the stack, a text is refused at the first line
// that goes deeper than kMaxNesting.
#pragma once

#include <string>
#include <string_view>

namespace tarvexsim {

constexpr int kMaxNesting = 64;

// False at the first line of `text`, read from `file`, whose keys, tables or arrays
// go past kMaxNesting levels; `error` then says "FILE:LINE: ...".
bool CheckNesting(std::string_view text, const std::string& file, std::string& error);

}  // namespace tarvexsim
