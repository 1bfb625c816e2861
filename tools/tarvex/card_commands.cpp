// tarvex list, get, set and dir: the cards through the library's multi-card
// operations, one open and close per command.
#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cardlib/ortex.h"
#include "cardlib/ortex_ext.h"
#include "cardlib/zyndrvx.h"
#include "card_access.h"
#include "cli.h"

namespace tarvex {
namespace {

constexpr int32_t kRegisterDirection = 6;

void ListHelp() {
    std::printf(
        "Usage: tarvex list [-v|--verbose]\n"
        "\n"
        "Opens the cards and prints one line per card, by card ID:\n"
        "\n"
        "  ID KIND BB:DD.F BAR0\n"
        "\n"
        "e.g. '2 0101 01:00.0 0xfd000000'. A card that the scan found but that could not\n"
        "be opened is named on standard error with the reason.\n"
        "\n"
        "Options:\n"
        "  -v, --verbose  add each card's registry data (description, hardware key,\n"
        "                 class GUID), one tab-indented line each\n");
}

void GetHelp() {
    std::printf(
        "Usage: tarvex get [-n|--numeric] CARD PORT\n"
        "\n"
        "Reads one port of the card with ID CARD (0-3) and prints the byte, as 0x5a, or\n"
        "with --numeric as a decimal number. PORT is one of 1PA 1PB 1PC (connector J6)\n"
        "and 2PA 2PB 2PC (connector J8). The direction of the port is left as it is: an\n"
        "output port reads back its latch, an input port its lines.\n"
        "\n"
        "Examples:\n"
        "  tarvex get 2 2PA\n"
        "  tarvex get --numeric 0 1PC\n");
}

void SetHelp() {
    std::printf(
        "Usage: tarvex set CARD PORT BYTE\n"
        "\n"
        "Writes BYTE (0-255; 0x prefix for hexadecimal) to one port of the card with ID\n"
        "CARD (0-3). PORT is one of 1PA 1PB 1PC 2PA 2PB 2PC. The direction of the port is\n"
        "left as it is: the byte reaches the lines only where the connector is an output\n"
        "('tarvex dir').\n"
        "\n"
        "Examples:\n"
        "  tarvex set 2 1PA 0x5a\n"
        "  tarvex set 0 2PC 255\n");
}

void DirHelp() {
    std::printf(
        "Usage: tarvex dir CARD CONNECTOR in|out\n"
        "\n"
        "Makes the three ports of one connector of the card with ID CARD (0-3) inputs or\n"
        "outputs, as the bench utility does: register 6 is read, this connector's three\n"
        "direction bits are set (in) or cleared (out), and the value is written back.\n"
        "'out' also sends the other bits as 0, keeping the other connector's direction.\n"
        "CONNECTOR is 1 or J6, 2 or J8.\n"
        "\n"
        "Examples:\n"
        "  tarvex dir 2 1 out\n"
        "  tarvex dir 2 J8 in\n");
}

void StatusHelp() {
    std::printf(
        "Usage: tarvex status [-n|--numeric] CARD\n"
        "\n"
        "Prints the control/status register (255) of the card with ID CARD (0-3), as\n"
        "0x07, or with --numeric as a decimal number, through the single-card status\n"
        "operation. What its bits mean is the card's; the simulated card's are in the\n"
        "README.\n"
        "\n"
        "Example:\n"
        "  tarvex status 2\n");
}

void ResetHelp() {
    std::printf(
        "Usage: tarvex reset CARD\n"
        "\n"
        "Resets the card with ID CARD (0-3): writes the reset command (0xC0) to its\n"
        "control register. A reset card has every port an input.\n"
        "\n"
        "Example:\n"
        "  tarvex reset 2\n");
}

void IrqHelp() {
    std::printf(
        "Usage: tarvex irq CARD on|off|ack\n"
        "\n"
        "Enables (0x0C), disables (0x08) or acknowledges (0x03) the interrupt of the card\n"
        "with ID CARD (0-3) through its control register. Nothing waits for an interrupt:\n"
        "poll 'tarvex status'.\n"
        "\n"
        "Examples:\n"
        "  tarvex irq 2 on\n"
        "  tarvex irq 2 ack\n");
}

// The single-card operations act on the card that the last multi-card access
// reached; register 255 is refused by Ortex_in2 but still makes the card current,
// with no access to it.
void MakeCurrent(int32_t id) { Ortex_in2(id, 255); }

// CARD as the only argument of `command`; -1 after a usage error.
int32_t OnlyCard(int argc, char** argv, const char* command, int& status) {
    if (argc - optind != 1) {
        status = UsageError(command, "expected CARD");
        return -1;
    }
    int32_t id;
    if (!ParseCard(argv[optind], id)) {
        status = UsageError(command, "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
        return -1;
    }
    return id;
}

}  // namespace

int RunStatus(int argc, char** argv) {
    bool numeric = false;
    if (const int status = ParseOptions(argc, argv, "status", StatusHelp, {"numeric", 'n', &numeric}); status >= 0)
        return status;
    int status = kExitOk;
    const int32_t id = OnlyCard(argc, argv, "status", status);
    if (id < 0) return status;
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    MakeCurrent(id);
    std::printf(numeric ? "%d\n" : "0x%02x\n", Ortex_sts());
    return kExitOk;
}

int RunReset(int argc, char** argv) {
    if (const int status = ParseOptions(argc, argv, "reset", ResetHelp); status >= 0)
        return status;
    int status = kExitOk;
    const int32_t id = OnlyCard(argc, argv, "reset", status);
    if (id < 0) return status;
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    MakeCurrent(id);
    Ortex_srst();
    return kExitOk;
}

int RunIrq(int argc, char** argv) {
    if (const int status = ParseOptions(argc, argv, "irq", IrqHelp); status >= 0)
        return status;
    if (argc - optind != 2) return UsageError("irq", "expected CARD on|off|ack");
    int32_t id;
    if (!ParseCard(argv[optind], id))
        return UsageError("irq", "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
    const char* what = argv[optind + 1];
    int32_t (*command)() = EqualsIgnoringCase(what, "on")    ? Ortex_enint
                           : EqualsIgnoringCase(what, "off") ? Ortex_disint
                           : EqualsIgnoringCase(what, "ack") ? Ortex_ackint
                                                             : nullptr;
    if (command == nullptr)
        return UsageError("irq", "the action must be 'on', 'off' or 'ack', not '%s'", what);
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    MakeCurrent(id);
    command();
    return kExitOk;
}

int RunList(int argc, char** argv) {
    bool verbose = false;
    if (const int status = ParseOptions(argc, argv, "list", ListHelp, {"verbose", 'v', &verbose});
        status >= 0)
        return status;
    if (optind < argc) return UsageError("list", "unexpected argument '%s'", argv[optind]);
    Cards cards;
    if (!Require(cards, -1)) return kExitFailure;
    for (int32_t id = 0; id < 4; ++id) {
        OrtexCardInfo info;
        if (Ortex_ext_card(id, &info) != 0 || info.valid != 1) continue;
        std::printf("%d %s %02x:%02x.%x 0x%08x\n", id, KindName(info.deviceId), info.bus,
                    info.device, info.function, info.bar0 & ~0xFu);
        if (!verbose) continue;
        for (int32_t i = 0; i < Ortex_ext_devcount(); ++i) {
            OrtexPciFunction f;
            if (Ortex_ext_device(i, &f) == 0 && f.bus == info.bus && f.device == info.device &&
                f.function == info.function)
                PrintRegistryData(f);
        }
    }
    cards.ExplainMissing();
    return kExitOk;
}

int RunGet(int argc, char** argv) {
    bool numeric = false;
    if (const int status = ParseOptions(argc, argv, "get", GetHelp, {"numeric", 'n', &numeric}); status >= 0)
        return status;
    if (argc - optind != 2) return UsageError("get", "expected CARD PORT");
    int32_t id, reg;
    if (!ParseCard(argv[optind], id))
        return UsageError("get", "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
    if (!ParsePort(argv[optind + 1], reg))
        return UsageError("get", "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not '%s'",
                          argv[optind + 1]);
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    const int32_t value = Ortex_in2(id, reg);
    std::printf(numeric ? "%d\n" : "0x%02x\n", value);
    return kExitOk;
}

int RunSet(int argc, char** argv) {
    if (const int status = ParseOptions(argc, argv, "set", SetHelp); status >= 0)
        return status;
    if (argc - optind != 3) return UsageError("set", "expected CARD PORT BYTE");
    int32_t id, reg, value;
    if (!ParseCard(argv[optind], id))
        return UsageError("set", "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
    if (!ParsePort(argv[optind + 1], reg))
        return UsageError("set", "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not '%s'",
                          argv[optind + 1]);
    if (!ParseByte(argv[optind + 2], value))
        return UsageError("set", "BYTE must be a number from 0 to 255 (0x5a, 90), not '%s'",
                          argv[optind + 2]);
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    Ortex_out2(id, reg, value);
    return kExitOk;
}

int RunDir(int argc, char** argv) {
    if (const int status = ParseOptions(argc, argv, "dir", DirHelp); status >= 0)
        return status;
    if (argc - optind != 3) return UsageError("dir", "expected CARD CONNECTOR in|out");
    int32_t id;
    int connector;
    if (!ParseCard(argv[optind], id))
        return UsageError("dir", "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
    if (!ParseConnector(argv[optind + 1], connector))
        return UsageError("dir", "CONNECTOR must be 1, J6, 2 or J8, not '%s'", argv[optind + 1]);
    const char* way = argv[optind + 2];
    const bool in = EqualsIgnoringCase(way, "in");
    if (!in && !EqualsIgnoringCase(way, "out"))
        return UsageError("dir", "the direction must be 'in' or 'out', not '%s'", way);
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    const int32_t v = Ortex_in2(id, kRegisterDirection);
    const int32_t mine = connector == 1 ? 0x07 : 0x70;
    const int32_t other = connector == 1 ? 0x70 : 0x07;
    Ortex_out2(id, kRegisterDirection, in ? (v | mine) : (v & other));
    return kExitOk;
}

}  // namespace tarvex
