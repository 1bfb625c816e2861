#include "cli.h"

#include <cstdarg>
#include <cstdio>

namespace tarvex {

int Error(const char* format, ...) {
    std::fputs("tarvex: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return kExitFailure;
}

int UsageError(const char* command, const char* format, ...) {
    std::fputs("tarvex: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    if (command != nullptr)
        std::fprintf(stderr, "\nTry 'tarvex %s --help'.\n", command);
    else
        std::fputs("\nTry 'tarvex --help'.\n", stderr);
    return kExitUsage;
}

}  // namespace tarvex
