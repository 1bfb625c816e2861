// SPDX-License-Identifier: MIT
#include "failure.h"

#include <cstdarg>
#include <cstring>

#include "format.h"

namespace zyndrvx {

bool Failure::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = tarvexmsg::FormatV(format, args);
    va_end(args);
    // Clears the mark an earlier empty slot may have left, so this failure is not taken for one.
    noFunction_ = false;
    return false;
}

bool Failure::FailErrno(int err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // With ENOENT, "cannot open x" becomes "cannot open x: No such file or directory".
    text_ = tarvexmsg::FormatV(format, args) + ": " + std::strerror(err);
    va_end(args);
    noFunction_ = false;
    return false;
}

bool Failure::FailNoFunction(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = tarvexmsg::FormatV(format, args);
    va_end(args);
    // The sysfs backend's ConfigRead turns this mark into ZYNDRVX_BACKEND_NO_FUNCTION.
    noFunction_ = true;
    return false;
}

}  // namespace zyndrvx
