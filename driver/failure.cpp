#include "failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zyndrvx {

namespace {

[[gnu::format(printf, 1, 0)]] std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

}  // namespace

bool Failure::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = Format(format, args);
    va_end(args);
    noFunction_ = false;
    return false;
}

bool Failure::FailErrno(int err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = Format(format, args) + ": " + std::strerror(err);
    va_end(args);
    noFunction_ = false;
    return false;
}

bool Failure::FailNoFunction(const char* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = Format(format, args);
    va_end(args);
    noFunction_ = true;
    return false;
}

}  // namespace zyndrvx
