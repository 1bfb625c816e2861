// SPDX-License-Identifier: MIT
#include "toml_nesting.h"

#include <algorithm>
#include <vector>

namespace tarvexsim {
namespace {

// A rough reader of TOML that knows strings, comments, keys and brackets well enough
// to tell how deep each key and value lies: every part of a key and every array
// counts one level. The first line that goes past kMaxNesting, or 0.
int TooDeepAt(std::string_view text) {
    struct Open {
        char bracket;
        int depth;  // of what it holds
    };
    std::vector<Open> open;
    int line = 1, tableDepth = 0, parts = 0, valueDepth = 0;
    bool key = true, lineStart = true;
    const auto contentDepth = [&] { return open.empty() ? tableDepth : open.back().depth; };
    // Skips a string starting at text[i]; leaves i on its last character.
    const auto skipString = [&](size_t& i) {
        const char quote = text[i];
        const bool multiline = text.substr(i, 3) == std::string(3, quote);
        i += multiline ? 3 : 1;
        for (; i < text.size(); ++i) {
            if (text[i] == '\n' && !multiline) {
                --i;  // an unclosed string: the line ends it
                return;
            }
            if (text[i] == '\n') {
                ++line;
            } else if (quote == '"' && text[i] == '\\') {
                ++i;
                if (i < text.size() && text[i] == '\n') ++line;
            } else if (text[i] == quote &&
                       (!multiline || text.substr(i, 3) == std::string(3, quote))) {
                if (multiline) i += 2;
                return;
            }
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            if (open.empty()) key = true, parts = 0;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        const bool first = lineStart;
        lineStart = false;
        if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            skipString(i);
            if (key && parts == 0) parts = 1;
        } else if (key && first && open.empty() && c == '[') {
            // A table header: [a.b] or [[a.b]], whose array holds one level more.
            int header = text.substr(i, 2) == "[[" ? 2 : 1;
            for (++i; i < text.size() && text[i] != ']' && text[i] != '\n'; ++i) {
                if (text[i] == '.') ++header;
                if (text[i] == '"' || text[i] == '\'') skipString(i);
            }
            tableDepth = header;
            if (tableDepth > kMaxNesting) return line;
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (key) {
            if (c == '.') ++parts;
            if (c == '=') {
                valueDepth = contentDepth() + std::max(parts, 1);
                if (valueDepth > kMaxNesting) return line;
                key = false;
            } else if (parts == 0) {
                parts = 1;
            }
        } else if (c == '[') {
            open.push_back({'[', ++valueDepth});
            if (valueDepth > kMaxNesting) return line;
        } else if (c == '{') {
            open.push_back({'{', valueDepth});
            key = true, parts = 0;
        } else if (c == ',' && !open.empty()) {
            if (open.back().bracket == '{')
                key = true, parts = 0;
            else
                valueDepth = open.back().depth;
        } else if ((c == ']' || c == '}') && !open.empty()) {
            open.pop_back();
            if (!open.empty() && open.back().bracket == '[') valueDepth = open.back().depth;
        }
    }
    return 0;
}

}  // namespace

bool CheckNesting(std::string_view text, const std::string& file, std::string& error) {
    const int line = TooDeepAt(text);
    if (line == 0) return true;
    error = NestingError(file, line);
    return false;
}

std::string NestingError(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": keys, tables and arrays nest more than " +
           std::to_string(kMaxNesting) + " levels deep";
}

}  // namespace tarvexsim
