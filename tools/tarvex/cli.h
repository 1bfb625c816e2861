// SPDX-License-Identifier: MIT
// Conventions every tarvex command shares: messages prefixed with the program's name,
// exit status 0 on success, 1 on failure, 2 on a usage error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ortex_ext.h"

namespace tarvex {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// "tarvex: <message>" on standard error; returns kExitFailure.
[[gnu::format(printf, 1, 2)]] int Error(const char* format, ...);

// "tarvex: <message>" and a pointer to --help on standard error; returns kExitUsage.
[[gnu::format(printf, 2, 3)]] int UsageError(const char* command, const char* format, ...);

// "tarvex: cannot write <what>: <why>" on standard error; returns kExitFailure.
int CannotWrite(const std::string& what, const char* why);

// Flushes standard output; false after saying so when it could not be written.
// Output that could not be written is a failure, as in GNU tools.
bool OutputWritten();

// The registry data of a record, one tab-indented line each.
void PrintRegistryData(const ::OrtexPciFunction& f);

// One option of a command besides --help: a flag, or one that takes a value.
struct Option {
    const char* name = nullptr;    // the long form, --NAME
    char letter = 0;               // the short form, -L
    bool* flag = nullptr;          // a flag sets this
    const char** value = nullptr;  // an option with a value stores it here; the last wins
};

using Operands = std::vector<const char*>;

// Parses a command's arguments as GNU tools do: options anywhere among the operands
// until "--", a short one's value attached or next (-i5, -i 5), a long one's after
// '=' or next (--interval=5, --interval 5), long names abbreviated while they stay
// unambiguous; --help prints `help`. With `untilOperand` the options end at the first
// operand, which names a command with options of its own. Returns -1 with the
// operands in order to go on, or the exit status to end with. `command` names the
// command in messages (null: the tool itself).
int ParseOptions(int argc, char** argv, const char* command, void (*help)(),
                 std::initializer_list<Option> options, Operands& operands,
                 bool untilOperand = false);

// The one rule for every number the tool reads (CARD, LINE, BYTE, CONNECTOR, levels,
// counts, intervals): a whole number from 0 to `most`, decimal, or hexadecimal after
// 0x; leading zeros are allowed and make no octal (02 is 2, 010 is ten).
bool ParseNumber(const char* text, uint64_t most, uint64_t& value);

// Input repeated in a message: cut and with control characters escaped.
std::string Shown(const char* text);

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
// Loads the sim commands' module (sim_commands.h) and runs the command there.
int RunSim(int argc, char** argv);
// In that module: sim capture and sim import, to `output` ("" for standard output).
int SimCapture(const std::string& output);
int SimImport(const Operands& args, const std::string& output);
int RunMonitor(int argc, char** argv);

}  // namespace tarvex
