#include "failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zyndrvx {

namespace {

std::string& Text() {
    static std::string text;
    return text;
}

bool s_noFunction = false;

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

bool Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Text() = Format(format, args);
    va_end(args);
    s_noFunction = false;
    return false;
}

bool FailErrno(int err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Text() = Format(format, args) + ": " + std::strerror(err);
    va_end(args);
    s_noFunction = false;
    return false;
}

bool FailNoFunction(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Text() = Format(format, args);
    va_end(args);
    s_noFunction = true;
    return false;
}

const std::string& LastError() {
    return Text();
}

bool LastErrorIsNoFunction() {
    return s_noFunction;
}

}  // namespace zyndrvx
