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

void PrintRegistryData(const OrtexPciFunction& f) {
    if (f.inRegistry != 1) {
        std::printf("\tNot in the registry\n");
        return;
    }
    std::printf("\tDescription \"%s\"\n", f.description);
    std::printf("\tHardware key %s\n", f.hardwareKey);
    if (f.enumKey[0] != '\0') std::printf("\tEnum key %s\n", f.enumKey);
    if (f.classGuidText[0] != '\0') std::printf("\tClass GUID %s\n", f.classGuidText);
}

}  // namespace tarvex
