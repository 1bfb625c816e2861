// SPDX-License-Identifier: MIT
// Why a call failed: a text made printf-style, and whether the call failed because
// no PCI function sits at the address it named, as the bus scan meets at every empty
// slot. The layer keeps one, behind ZynDrvXLastError(); a backend built into the
// layer keeps its own, which its table's `failure` hands out.
#pragma once

#include <string>

namespace zyndrvx {

class Failure {
  public:
    // The text replaces the previous one. Always false, so that a failing path can
    // end with `return failure.Fail(...)`.
    [[gnu::format(printf, 2, 3)]] bool Fail(const char* format, ...);

    // Fail() with ": <strerror(err)>" appended.
    [[gnu::format(printf, 3, 4)]] bool FailErrno(int err, const char* format, ...);

    // Fail() for an address where no PCI function sits.
    [[gnu::format(printf, 2, 3)]] bool FailNoFunction(const char* format, ...);

    const std::string& text() const { return text_; }
    bool noFunction() const { return noFunction_; }

  private:
    std::string text_;
    bool noFunction_ = false;
};

}  // namespace zyndrvx
