// Conventions every tarvex command shares: messages prefixed with the program's name,
// exit status 0 on success, 1 on failure, 2 on a usage error.
#pragma once

#include <initializer_list>

#include "ortex_ext.h"

namespace tarvex {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// "tarvex: <message>" on standard error; returns kExitFailure.
[[gnu::format(printf, 1, 2)]] int Error(const char* format, ...);

// "tarvex: <message>" and a pointer to --help on standard error; returns kExitUsage.
[[gnu::format(printf, 2, 3)]] int UsageError(const char* command, const char* format, ...);

// The registry data of a record, one tab-indented line each.
void PrintRegistryData(const ::OrtexPciFunction& f);

// A flag a command takes besides --help, e.g. {"verbose", 'v', &verbose}.
struct Flag {
    const char* name = nullptr;
    char letter = 0;
    bool* set = nullptr;
};

// Parses a command's options: --help prints `help`, each flag sets its bool, anything
// else is a usage error. Returns -1 to go on, or the exit status to end with; optind
// is then at the first argument.
int ParseOptions(int argc, char** argv, const char* command, void (*help)(),
                 std::initializer_list<Flag> flags = {});

struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

int RunScan(int argc, char** argv);
int RunList(int argc, char** argv);
int RunGet(int argc, char** argv);
int RunSet(int argc, char** argv);
int RunDir(int argc, char** argv);
int RunStatus(int argc, char** argv);
int RunReset(int argc, char** argv);
int RunIrq(int argc, char** argv);
int RunSim(int argc, char** argv);
int RunSimCapture(int argc, char** argv);
int RunSimImport(int argc, char** argv);
int RunMonitor(int argc, char** argv);

}  // namespace tarvex
