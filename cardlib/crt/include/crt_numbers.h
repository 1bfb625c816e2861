// SPDX-License-Identifier: MIT
// Number conversions whose results the card library and the bench utility depend
// on, as the C library of the 32-bit target gives them (long is 32 bits there, 64 on
// Linux). Header-only, with no state, so that each module that uses them has them.
#pragma once

#if defined(_WIN32)
#include "crt_numbers_windows.h"
#else
#include <cstdint>
#include <string_view>

namespace crt_detail {

inline bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

inline int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Skips white space and a sign; true for a minus.
inline bool SkipSpaceAndSign(std::u16string_view& text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == u'-';
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
    return negative;
}

}  // namespace crt_detail

// _wtoi: white space, a sign, decimal digits up to the first other character; a
// value beyond 32 bits is clamped.
inline int32_t Wtoi32(std::u16string_view text) {
    const bool negative = crt_detail::SkipSpaceAndSign(text);
    int64_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        v = v * 10 + (c - u'0');
        if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
    }
    if (negative) return static_cast<int32_t>(-v);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// strtoul and wcstoul in base 16: white space, a sign, an optional 0x, hexadecimal
// digits up to the first other character; no digits give 0, a value beyond 32 bits
// 0xFFFFFFFF, and a minus sign negates the value modulo 2^32.
inline uint32_t Strtoul32Hex(std::u16string_view text) {
    const bool negative = crt_detail::SkipSpaceAndSign(text);
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') &&
        crt_detail::HexDigit(text[2]) >= 0)
        text.remove_prefix(2);
    uint64_t v = 0;
    bool overflow = false;
    for (char16_t c : text) {
        const int d = crt_detail::HexDigit(c);
        if (d < 0) break;
        v = v << 4 | static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFu) overflow = true, v &= 0xFFFFFFFFu;
    }
    if (overflow) return 0xFFFFFFFFu;
    const auto value = static_cast<uint32_t>(v);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

#endif
