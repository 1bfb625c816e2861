// SPDX-License-Identifier: MIT
// tarvex: the command-line tool for TARVEX cards and the PCI tree they sit in.
#include <cstdio>
#include <cstring>

#include "cli.h"

namespace {

// Finds the command named by the first operand in this table and hands it the rest of the command
// line; the function's return value becomes the exit status. The help text is printed from the
// same table, so one new row both lists and dispatches a command. Command results, --help and
// --version leave through Finish, while a missing or unknown command returns a usage error
// directly.
constexpr tarvex::Command kCommands[] = {
    {"scan", "list every PCI function the card library finds, as lspci -n does", tarvex::RunScan},
    {"list", "list the TARVEX cards: card ID, kind, bus address, BAR0", tarvex::RunList},
    {"get", "read a port of a card", tarvex::RunGet},
    {"set", "write a byte to a port of a card", tarvex::RunSet},
    {"dir", "make a connector of a card input or output", tarvex::RunDir},
    {"status", "read the control/status register of a card", tarvex::RunStatus},
    {"reset", "reset a card", tarvex::RunReset},
    {"irq", "enable, disable or acknowledge the interrupt of a card", tarvex::RunIrq},
    {"monitor", "print every change of some ports, as it happens", tarvex::RunMonitor},
    {"sim", "drive the simulated machine: inputs, reset, show, trace", tarvex::RunSim},
};

void PrintHelp() {
    std::printf(
        "Usage: tarvex [--help] [--version] COMMAND [ARGS...]\n"
        "\n"
        "Drives TARVEX PCI digital I/O cards through the Ortex_32 library.\n"
        "\n"
        "Commands:\n");
    for (const tarvex::Command& c : kCommands) std::printf("  %-10s %s\n", c.name, c.summary);
    std::printf(
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -V, --version  show the version and exit\n"
        "\n"
        "'tarvex COMMAND --help' describes one command. A command's options may come\n"
        "anywhere among its operands; '--' ends them.\n"
        "\n"
        "Every number given (CARD, CONNECTOR, LINE, BYTE, a level, --count, --interval)\n"
        "is decimal, or hexadecimal after 0x; leading zeros make no octal: 02 and 0x2\n"
        "are 2, 010 is ten.\n"
        "\n"
        "Environment:\n"
        "  TARVEX_SIM        a machine file: work on that simulated machine, not the real bus\n"
        "  TARVEX_SIM_STATE  'shared' (default) or 'private' state of the simulated cards\n"
        "  XDG_RUNTIME_DIR   the folder of the shared state (else XDG_CACHE_HOME, ~/.cache)\n"
        "  ZYNDRVX_ROOT      the folder that holds sys/bus/pci (default /)\n");
}

// Standard output is flushed and checked before the tool ends.
int Finish(int status) {
    // A failed write replaces whatever status the command gave, so a command that succeeded still
    // fails when its output was lost.
    return tarvex::OutputWritten() ? status : tarvex::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    bool version = false;
    tarvex::Operands command;
    // A status of 0 or more is final, as after --help; a negative one means go on.
    if (const int status = tarvex::ParseOptions(argc, argv, nullptr, PrintHelp,
                                                {{"version", 'V', &version}}, command, true);
        status >= 0)
        return Finish(status);
    // Tested before the command, so --version given ahead of a command prints the version and runs
    // nothing.
    if (version) {
        std::printf("tarvex %s\n", TARVEX_VERSION);
        return Finish(tarvex::kExitOk);
    }
    if (command.empty()) return tarvex::UsageError(nullptr, "no command given");

    // The operands are the tail of argv, so their number gives the index of the command name. For
    // 'tarvex scan -v', argc is 3 and two operands remain: first is 1, and RunScan gets argc 2
    // with "scan" as its argv[0].
    const int first = argc - static_cast<int>(command.size());
    for (const tarvex::Command& c : kCommands)
        if (std::strcmp(c.name, command[0]) == 0) return Finish(c.run(argc - first, argv + first));
    return tarvex::UsageError(nullptr, "unknown command '%s'", tarvex::Shown(command[0]).c_str());
}
