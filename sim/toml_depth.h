// SPDX-License-Identifier: MIT
// A TOML text parsed where its depth cannot exhaust the stack. toml++ parses,
// finishes and destroys a tree recursively, as deep as the text nests it, and keeps
// no bound on dotted keys; so the parse runs on a thread whose stack is sized for
// the text, and a tree that nests past kMaxNesting is refused and destroyed there.
// What is returned is safe to walk and to destroy on any stack.
#pragma once

#include <toml++/toml.h>
#include <optional>
#include <string>
#include <string_view>

namespace tarvexsim {

// The tree of `text`, read from `file` (named so in messages); nothing, with `error`
// saying "FILE:LINE: ...", for a syntax error or the first line past the limit.
std::optional<toml::table> ParseShallowToml(std::string_view text, const std::string& file,
                                            std::string& error);

}  // namespace tarvexsim
