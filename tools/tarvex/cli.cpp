// SPDX-License-Identifier: MIT
#include "cli.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "echo.h"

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

// A null `command` selects the hint for the tool itself, since there is no command name to put
// before --help.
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

// The name goes in as an argument, not as part of the format, so a '%' in a file name is printed
// as it is.
int CannotWrite(const std::string& what, const char* why) {
    return Error("cannot write %s: %s", what.c_str(), why);
}

// The flush comes first, because a full disk or closed pipe may show only when the buffer is
// written; ferror then catches a failure from an earlier write.
bool OutputWritten() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    CannotWrite("standard output", std::strerror(errno));
    return false;
}

namespace {

// How many long names begin with the one given: more than one makes it ambiguous.
int Abbreviating(const std::vector<Option>& options, const std::string& given) {
    int matches = 0;
    for (const Option& o : options)
        if (std::string(o.name).compare(0, given.size(), given) == 0) ++matches;
    return matches;
}

// The pointer leads into `options`, so it holds only while that vector is unchanged; null when no
// option has the letter.
const Option* ShortOption(const std::vector<Option>& options, int letter) {
    for (const Option& o : options)
        if (o.letter == letter) return &o;
    return nullptr;
}

}  // namespace

// `value` is written only on success, so a caller's default survives bad text. Empty text, a bare
// "0x", signs and spaces are all refused.
bool ParseNumber(const char* text, uint64_t most, uint64_t& value) {
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0') return false;
    const uint64_t base = hex ? 16 : 10;
    uint64_t v = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const int digit = std::isdigit(c) != 0           ? c - '0'
                          : hex && std::isxdigit(c) != 0 ? std::tolower(c) - 'a' + 10
                                                         : -1;
        if (digit < 0) return false;
        const auto d = static_cast<uint64_t>(digit);
        // The test is v * base + d <= most, rearranged so that nothing can overflow. With most 255
        // and v 25, a '5' passes as (255 - 5) / 10 is 25, but a '6' fails as (255 - 6) / 10 is 24.
        if (d > most || v > (most - d) / base) return false;  // above `most`, never wrapped
        v = v * base + d;
    }
    value = v;
    return true;
}

std::string Shown(const char* text) {
    return tarvexmsg::Echo(text);
}

int ParseOptions(int argc, char** argv, const char* command, void (*help)(),
                 std::initializer_list<Option> commandOptions, Operands& operands,
                 bool untilOperand) {
    // Putting help in front gives every command -h and --help without listing them.
    std::vector<Option> options{{"help", 'h'}};
    options.insert(options.end(), commandOptions.begin(), commandOptions.end());
    std::vector<option> table;
    // ':' first (after '+', which ends the options at the first operand): a missing
    // value is told apart from an unknown option.
    std::string letters = untilOperand ? "+:" : ":";
    for (const Option& o : options) {
        // The null flag pointer makes getopt_long return the letter for the long form too, so one
        // lookup below serves both spellings.
        table.push_back(
            {o.name, o.value != nullptr ? required_argument : no_argument, nullptr, o.letter});
        letters += o.letter;
        if (o.value != nullptr) letters += ':';
    }
    table.push_back({nullptr, 0, nullptr, 0});
    // Silences getopt's own messages; the ones below replace them.
    opterr = 0;
    optind = 0;  // a fresh start for every command
    int c;
    while ((c = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr)) != -1) {
        // Help ends the parse at once: later arguments go unchecked, while a mistake before it has
        // already been reported.
        if (c == 'h') {
            help();
            return kExitOk;
        }
        // The element just read; a long option is always the whole of it.
        const std::string element = argv[optind - 1];
        const bool isLong = element.rfind("--", 0) == 0;
        // For "--vcd=x" the '=' is at 5, so 3 characters are taken: "vcd". Without '=', npos - 2
        // is still past the end and the whole rest is taken.
        const std::string longName = isLong ? element.substr(2, element.find('=') - 2) : "";
        if (c == ':') {
            const Option* o = ShortOption(options, optopt);
            return isLong ? UsageError(command, "option '--%s' needs a value", o->name)
                          : UsageError(command, "option '-%c' needs a value", o->letter);
        }
        if (c == '?') {
            // getopt_long leaves optopt at 0 for a long name it cannot settle; otherwise optopt
            // holds the letter at fault.
            if (optopt == 0) {
                if (Abbreviating(options, longName) > 1)
                    return UsageError(command, "option '--%s' is ambiguous",
                                      Shown(longName.c_str()).c_str());
                return UsageError(command, "unknown option '--%s'",
                                  Shown(longName.c_str()).c_str());
            }
            // A known letter here means a flag was written with a value, as in --json=1.
            if (const Option* o = ShortOption(options, optopt); o != nullptr && isLong)
                return UsageError(command, "option '--%s' takes no value", o->name);
            const char letter[] = {static_cast<char>(optopt), '\0'};
            return UsageError(command, "unknown option '-%s'", Shown(letter).c_str());
        }
        const Option* o = ShortOption(options, c);
        if (o->value != nullptr)
            *o->value = optarg;
        else
            *o->flag = true;
    }
    // getopt_long has moved the operands behind the options by now, so they are one run from
    // optind on. The pointers are argv's own, not copies.
    operands.assign(argv + optind, argv + argc);
    return -1;
}

// Description and hardware key are printed even when empty; the enum key and class GUID lines are
// left out then.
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
