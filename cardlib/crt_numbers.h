// Number conversions whose results the registry pass depends on, as the C library
// of the 32-bit target gives them (long is 32 bits there, 64 on Linux).
#pragma once

#include <cstdint>
#include <string_view>

// _wtoi: white space, a sign, decimal digits up to the first other character;
// a value beyond 32 bits is clamped.
int32_t Wtoi32(std::u16string_view text);

// strtoul/wcstoul in base 16: white space, a sign, an optional 0x, hexadecimal digits
// up to the first other character; no digits give 0, a value beyond 32 bits
// 0xFFFFFFFF, and a minus sign negates the value modulo 2^32.
uint32_t Strtoul32Hex(std::u16string_view text);
