// SPDX-License-Identifier: MIT
// The number conversions on Windows: the C runtime's own _wtoi and wcstoul, on a
// terminated copy of the text. Where that runtime's idea of white space or digits
// differs from the rules of crt_numbers.h, docs/windows.md says so.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

inline int32_t Wtoi32(std::u16string_view text) {
    const std::wstring terminated(text.begin(), text.end());
    return _wtoi(terminated.c_str());
}

inline uint32_t Strtoul32Hex(std::u16string_view text) {
    const std::wstring terminated(text.begin(), text.end());
    return static_cast<uint32_t>(std::wcstoul(terminated.c_str(), nullptr, 16));
}
