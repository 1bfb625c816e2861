// The text behind ZynDrvXLastError(): set by every failing operation.
#pragma once

#include <string>

namespace zyndrvx {

// printf-style; the text replaces the previous one. Always returns false, so that a
// failing path can end with `return Fail(...)`.
[[gnu::format(printf, 1, 2)]] bool Fail(const char* format, ...);

// Fail() with ": <strerror(err)>" appended.
[[gnu::format(printf, 2, 3)]] bool FailErrno(int err, const char* format, ...);

// Fail() for a read of an address where no PCI function sits, as the bus scan meets
// at every empty slot.
[[gnu::format(printf, 1, 2)]] bool FailNoFunction(const char* format, ...);

const std::string& LastError();

// Whether the last failure was one of FailNoFunction.
bool LastErrorIsNoFunction();

}  // namespace zyndrvx
