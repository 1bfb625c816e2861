// SPDX-License-Identifier: MIT
#include "echo.h"

#include <cstdio>

namespace tarvexmsg {

std::string Echo(std::string_view text, size_t most) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        // Unsigned, so that bytes from 0x80 up give two hex digits: 0xE9 becomes \xe9, which with
        // its terminating zero fills hex[5].
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > most) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace tarvexmsg
