// tarvex: the command-line tool for TARVEX cards and the PCI tree they sit in.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "cli.h"

namespace {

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
        "'tarvex COMMAND --help' describes one command.\n"
        "\n"
        "Environment:\n"
        "  TARVEX_SIM        a machine file: work on that simulated machine, not the real bus\n"
        "  TARVEX_SIM_STATE  'shared' (default) or 'private' state of the simulated cards\n"
        "  ZYNDRVX_ROOT      the folder that holds sys/bus/pci (default /)\n");
}

}  // namespace

int main(int argc, char** argv) {
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "+hV", kOptions, nullptr)) != -1) {
        switch (c) {
            case 'h':
                PrintHelp();
                return tarvex::kExitOk;
            case 'V':
                std::printf("tarvex %s\n", TARVEX_VERSION);
                return tarvex::kExitOk;
            default:
                return tarvex::UsageError(nullptr, "unknown option '%s'", argv[optind - 1]);
        }
    }
    if (optind >= argc) return tarvex::UsageError(nullptr, "no command given");

    const int first = optind;
    const char* name = argv[first];
    for (const tarvex::Command& command : kCommands) {
        if (std::strcmp(command.name, name) == 0) {
            optind = 0;  // the command parses its own options, from a fresh start
            return command.run(argc - first, argv + first);
        }
    }
    return tarvex::UsageError(nullptr, "unknown command '%s'", name);
}
