// SPDX-License-Identifier: MIT
// printf-style formatting into a std::string of whatever length the text needs,
// for messages and generated text.
#pragma once

#include <cstdarg>
#include <string>

namespace tarvexmsg {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatV(const char* format, va_list args);

}  // namespace tarvexmsg
