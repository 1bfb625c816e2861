// SPDX-License-Identifier: MIT
#include "toml_depth.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "echo.h"
#include "large_stack.h"
#include "toml_nesting.h"

namespace tarvexsim {
namespace {

// Measured: a dotted key "a.a.a..." costs toml++ 272 bytes of stack a level, 136 a
// byte of text, on 64-bit Linux (between 24 and 48 a byte on 32-bit Windows); arrays
// and inline tables, which toml++ stops at 256 levels, under 400 KB in all.
constexpr size_t kStackBytesPerTextByte = 192;
constexpr size_t kStackBaseBytes = size_t{2} << 20;

// The first line of the tree that goes past kMaxNesting, or 0. Every part of a key
// and every array counts one level, as the text is read: a table sits at the level
// of its key, or of its place in an array.
int TooDeepAt(const toml::table& root) {
    struct Pending {
        const toml::node* node;
        int level;
    };
    std::vector<Pending> pending{{&root, 0}};
    int first = INT_MAX;
    const auto visit = [&](const toml::node& node, int level, int line) {
        if (node.is_array()) ++level;
        if (level > kMaxNesting)
            first = std::min(first, line);
        else if (node.is_table() || node.is_array())
            pending.push_back({&node, level});
    };
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        if (const toml::table* t = p.node->as_table()) {
            for (const auto& [key, value] : *t)
                visit(value, p.level + 1, static_cast<int>(key.source().begin.line));
        } else {
            for (const toml::node& value : *p.node->as_array())
                visit(value, p.level, static_cast<int>(value.source().begin.line));
        }
    }
    return first == INT_MAX ? 0 : first;
}

}  // namespace

std::optional<toml::table> ParseShallowToml(std::string_view text, const std::string& file,
                                            std::string& error) {
    std::optional<toml::table> out;
    const auto parse = [&] {
        try {
            toml::table root = toml::parse(text, file);
            if (const int line = TooDeepAt(root))
                error = NestingError(file, line);
            else
                out = std::move(root);
        } catch (const toml::parse_error& e) {
            error = file + ":" + std::to_string(e.source().begin.line) + ": " +
                    tarvexmsg::Echo(e.description(), 256);
        } catch (const std::exception& e) {
            error = "cannot read " + file + ": " + tarvexmsg::Echo(e.what(), 256);
        }
    };
    std::string why;
    if (!RunOnLargeStack(kStackBaseBytes + kStackBytesPerTextByte * text.size(), parse, why)) {
        error = "cannot read " + file + ": " + why;
        return std::nullopt;
    }
    return out;
}

}  // namespace tarvexsim
