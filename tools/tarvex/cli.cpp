#include "cli.h"

#include <getopt.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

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

int ParseOptions(int argc, char** argv, const char* command, void (*help)(),
                 std::initializer_list<Flag> flags) {
    std::vector<option> options{{"help", no_argument, nullptr, 'h'}};
    std::string letters = "+h";
    for (const Flag& f : flags) {
        options.push_back({f.name, no_argument, nullptr, f.letter});
        letters += f.letter;
    }
    options.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, letters.c_str(), options.data(), nullptr)) != -1) {
        if (c == 'h') {
            help();
            return kExitOk;
        }
        const Flag* match = nullptr;
        for (const Flag& f : flags)
            if (c == f.letter) match = &f;
        if (match == nullptr) return UsageError(command, "unknown option '%s'", argv[optind - 1]);
        *match->set = true;
    }
    return -1;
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
