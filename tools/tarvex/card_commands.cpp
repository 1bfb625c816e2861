// SPDX-License-Identifier: MIT
// tarvex list, get, set and dir: the cards through the library's multi-card
// operations, one open and close per command.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card_access.h"
#include "cli.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "tarvex_card.h"

namespace tarvex {
namespace {

// PORT, PORT.LINE, PORT=VALUE or PORT.LINE=VALUE.
struct PortTarget {
    // Register number from 0 to 5, as ParsePort finds it.
    int32_t reg;
    int line;  // -1 for the whole port
    bool hasValue;
    // Means something only when hasValue is set. ParseTarget accepts up to 255 even for a line;
    // RunSet then narrows a line's value to 0 or 1.
    int32_t value;
};

bool ParseTarget(const char* text, PortTarget& target) {
    std::string s(text);
    target = {0, -1, false, 0};
    const size_t equals = s.find('=');
    if (equals != std::string::npos) {
        uint64_t value = 0;
        if (!ParseNumber(s.c_str() + equals + 1, 255, value)) return false;
        target.value = static_cast<int32_t>(value);
        target.hasValue = true;
        // Without this cut, the line number below would be parsed from "3=1" instead of "3".
        s.resize(equals);
    }
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        uint64_t line = 0;
        if (!ParseNumber(s.c_str() + dot + 1, 7, line)) return false;
        target.line = static_cast<int>(line);
        s.resize(dot);
    }
    return ParsePort(s.c_str(), target.reg);
}

void ListHelp() {
    std::printf(
        "Usage: tarvex list [-v|--verbose] [-j|--json]\n"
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
        "                 class GUID), one tab-indented line each\n"
        "  -j, --json     the cards as a JSON array of {id, kind, address, bar0}; '[]'\n"
        "                 when there is none (not with --verbose)\n");
}

void GetHelp() {
    std::printf(
        "Usage: tarvex get [-n|--numeric] CARD PORT[.LINE]...\n"
        "\n"
        "Reads ports or single lines of the card with ID CARD (0-3) and prints the values\n"
        "on one line, separated by blanks: a port as 0x5a (with --numeric as a decimal\n"
        "number), a line as 0 or 1. PORT is one of 1PA 1PB 1PC (connector J6) and 2PA 2PB\n"
        "2PC (connector J8); LINE is 0 to 7. Directions are left as they are: an output\n"
        "port reads back its latch, an input port its lines.\n"
        "\n"
        "Examples:\n"
        "  tarvex get 2 2PA\n"
        "  tarvex get 2 1PA 1PB 2PC.7\n"
        "  tarvex get --numeric 0 1PC\n");
}

void SetHelp() {
    std::printf(
        "Usage: tarvex set [--output] [--toggle] CARD PORT=BYTE|PORT.LINE=0|1...\n"
        "       tarvex set CARD PORT BYTE\n"
        "\n"
        "Writes bytes to ports, or single lines, of the card with ID CARD (0-3). BYTE is\n"
        "0 to 255 (numbers: see 'tarvex --help'); a line is written by reading its port,\n"
        "changing the bit and writing the port back. With --toggle, PORT.LINE (no\n"
        "value) flips a line. The direction of a port is left as it is unless --output\n"
        "makes its connector an output first (as 'tarvex dir CARD CONNECTOR out').\n"
        "Options may come anywhere before '--'.\n"
        "\n"
        "Examples:\n"
        "  tarvex set 2 1PA=0x5a 1PB=0xff\n"
        "  tarvex set 2 1PA.3=1\n"
        "  tarvex set --toggle 2 1PA.0\n"
        "  tarvex set --output 2 2PC=7\n");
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
        "operation. What its bits mean is the card's; the simulated card's are in\n"
        "docs/simulator.md.\n"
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
void MakeCurrent(int32_t id) {
    Ortex_in2(id, TARVEX_REG_CONTROL);
}

// Rewrites register 6 of card `id` so that `connector` is an input or an output.
void SetDirection(int32_t id, int connector, bool input) {
    // Register 6 holds the directions of both connectors, so its present value is needed to work
    // out one that leaves the other connector's direction alone.
    const auto read = static_cast<unsigned>(Ortex_in2(id, TARVEX_REG_DIRECTION));
    Ortex_out2(id, TARVEX_REG_DIRECTION,
               static_cast<int32_t>(TarvexDirectionValue(read, connector, input)));
}

// CARD as the only operand of `command`; -1 after a usage error.
int32_t OnlyCard(const Operands& args, const char* command) {
    if (args.size() != 1) {
        UsageError(command, "expected CARD");
        return -1;
    }
    return CardOperand(command, args[0]);
}

}  // namespace

int RunStatus(int argc, char** argv) {
    bool numeric = false;
    Operands args;
    // A status of 0 or more ends the command with that exit code; a negative one means that the
    // options were parsed and the operands are in args. The other commands use the same pattern.
    if (const int status =
            ParseOptions(argc, argv, "status", StatusHelp, {{"numeric", 'n', &numeric}}, args);
        status >= 0)
        return status;
    const int32_t id = OnlyCard(args, "status");
    if (id < 0) return kExitUsage;
    // Built only after the operands have been checked, so a usage error never opens the cards. The
    // object must outlive the register accesses below, as its destructor closes the cards.
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    // Ortex_sts takes no card ID, so without this step it would act on whichever card was current
    // before, or on none.
    MakeCurrent(id);
    // A status of 7 prints as "7" with --numeric and as "0x07" without.
    std::printf(numeric ? "%d\n" : "0x%02x\n", Ortex_sts());
    return kExitOk;
}

int RunReset(int argc, char** argv) {
    Operands args;
    if (const int status = ParseOptions(argc, argv, "reset", ResetHelp, {}, args); status >= 0)
        return status;
    const int32_t id = OnlyCard(args, "reset");
    if (id < 0) return kExitUsage;
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    // Has to come before Ortex_srst, which resets the current card and has no parameter to name
    // one.
    MakeCurrent(id);
    Ortex_srst();
    return kExitOk;
}

int RunIrq(int argc, char** argv) {
    Operands args;
    if (const int status = ParseOptions(argc, argv, "irq", IrqHelp, {}, args); status >= 0)
        return status;
    if (args.size() != 2) return UsageError("irq", "expected CARD on|off|ack");
    const int32_t id = CardOperand("irq", args[0]);
    if (id < 0) return kExitUsage;
    const char* what = args[1];
    // The action is looked up before the cards are opened, with a null pointer standing for an
    // unknown word. ORTEX_CALL is part of the pointer type because the call through it must use
    // the library's calling convention.
    int32_t(ORTEX_CALL * command)() = EqualsIgnoringCase(what, "on")    ? Ortex_enint
                                      : EqualsIgnoringCase(what, "off") ? Ortex_disint
                                      : EqualsIgnoringCase(what, "ack") ? Ortex_ackint
                                                                        : nullptr;
    if (command == nullptr)
        return UsageError("irq", "the action must be 'on', 'off' or 'ack', not '%s'",
                          Shown(what).c_str());
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    MakeCurrent(id);
    command();
    return kExitOk;
}

int RunList(int argc, char** argv) {
    bool verbose = false, json = false;
    Operands args;
    if (const int status = ParseOptions(argc, argv, "list", ListHelp,
                                        {{"verbose", 'v', &verbose}, {"json", 'j', &json}}, args);
        status >= 0)
        return status;
    if (!args.empty())
        return UsageError("list", "unexpected argument '%s'", Shown(args[0]).c_str());
    // The JSON form holds the fixed fields only, no registry text.
    if (json && verbose)
        return UsageError("list",
                          "--json and --verbose do not go together: the JSON holds no "
                          "registry data");
    Cards cards;
    // An ID of -1 accepts any open card.
    if (!Require(cards, -1)) {
        // A reader of the JSON still gets a valid, empty array, while the exit code reports the
        // failure.
        if (json) std::printf("[]\n");  // no card, as the reasons on standard error say
        return kExitFailure;
    }
    if (json) std::printf("[");
    // Tracks whether a JSON element has been printed yet. Each element brings its own leading
    // newline, after a comma unless it is the first, so there is no trailing comma; with no
    // element at all the output closes as "[]".
    bool first = true;
    for (int32_t id = 0; id < 4; ++id) {
        OrtexCardInfo info{};
        info.size = sizeof info;
        // IDs without a valid card are skipped, so the output is in order of ID with gaps left
        // out.
        if (Ortex_ext_card(id, &info) != 0 || info.valid != 1) continue;
        if (json) {
            // The low four bits of a memory BAR are flags, not address, and are masked off. JSON
            // has no hexadecimal numbers, so 0xfd000000 appears here as 4244635648.
            std::printf(
                "%s\n  {\"id\": %d, \"kind\": \"%s\", \"address\": \"%02x:%02x.%x\", \"bar0\": %u}",
                first ? "" : ",", id, TarvexKindName(info.kind), info.bus, info.device,
                info.function, info.bar0 & ~0xFu);
            first = false;
            continue;
        }
        std::printf("%d %s %02x:%02x.%x 0x%08x\n", id, TarvexKindName(info.kind), info.bus,
                    info.device, info.function, info.bar0 & ~0xFu);
        if (!verbose) continue;
        // The registry data belongs to the scanned function, not to the card's slot. The scan list
        // is not indexed by card ID, so the entry is found by its bus, device and function.
        for (int32_t i = 0; i < Ortex_ext_devcount(); ++i) {
            OrtexPciFunction f{};
            f.size = sizeof f;
            if (Ortex_ext_device(i, &f) == 0 && f.bus == info.bus && f.device == info.device &&
                f.function == info.function)
                PrintRegistryData(f);
        }
    }
    if (json) std::printf("%s]\n", first ? "" : "\n");
    // Cards that could not be opened are named even when others were listed. This goes to standard
    // error, so it does not disturb the JSON, and the exit code stays a success.
    cards.ExplainMissing();
    return kExitOk;
}

int RunGet(int argc, char** argv) {
    bool numeric = false;
    Operands args;
    if (const int status =
            ParseOptions(argc, argv, "get", GetHelp, {{"numeric", 'n', &numeric}}, args);
        status >= 0)
        return status;
    if (args.size() < 2) return UsageError("get", "expected CARD PORT[.LINE]...");
    const int32_t id = CardOperand("get", args[0]);
    if (id < 0) return kExitUsage;
    // All targets are parsed before the cards are opened, so one bad operand stops the command
    // before any port is read.
    std::vector<PortTarget> targets;
    for (size_t i = 1; i < args.size(); ++i) {
        PortTarget target;
        // The shared parser also accepts PORT=VALUE, which makes no sense for a read and is
        // refused here.
        if (!ParseTarget(args[i], target) || target.hasValue)
            return UsageError("get", "'%s' is no PORT or PORT.LINE (1PA .. 2PC, lines 0 to 7)",
                              Shown(args[i]).c_str());
        targets.push_back(target);
    }
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Each target causes its own read, in the order given. Two lines of one port are therefore
        // read one after the other, not from a single sample.
        const int32_t value = Ortex_in2(id, targets[i].reg);
        if (i != 0) std::printf(" ");
        if (targets[i].line >= 0)
            std::printf("%d", (value >> targets[i].line) & 1);
        else
            std::printf(numeric ? "%d" : "0x%02x", value);
    }
    std::printf("\n");
    return kExitOk;
}

int RunSet(int argc, char** argv) {
    bool output = false, toggle = false;
    Operands args;
    if (const int status = ParseOptions(argc, argv, "set", SetHelp,
                                        {{"output", 'o', &output}, {"toggle", 't', &toggle}}, args);
        status >= 0)
        return status;
    if (args.size() < 2) return UsageError("set", "expected CARD PORT=BYTE...");
    const int32_t id = CardOperand("set", args[0]);
    if (id < 0) return kExitUsage;
    std::vector<PortTarget> targets;
    int32_t reg;
    // Three operands can also be two assignments. "2 1PA 0x5a" is the short form, but "2 1PA=1
    // 1PB=2" is not, as "1PA=1" is no port name. In "2 1PA 1PB=3" the equals sign sends it to the
    // long form, which then reports that 1PA has no value. The variable reg is set only if
    // ParsePort succeeded.
    if (!toggle && args.size() == 3 && ParsePort(args[1], reg) &&
        std::strchr(args[2], '=') == nullptr) {
        // The short form: CARD PORT BYTE.
        uint64_t value = 0;
        if (!ParseNumber(args[2], 255, value))
            return UsageError("set", "BYTE must be a number from 0 to 255 (0x5a, 90), not '%s'",
                              Shown(args[2]).c_str());
        targets.push_back({reg, -1, true, static_cast<int32_t>(value)});
    } else {
        for (size_t i = 1; i < args.size(); ++i) {
            PortTarget target;
            const std::string shown = Shown(args[i]);
            if (!ParseTarget(args[i], target))
                return UsageError("set", "'%s' is no PORT=BYTE or PORT.LINE=0|1", shown.c_str());
            // With --toggle a target must name a line and carry no value, since the new state
            // comes from the port itself; without it every target needs a value.
            if (toggle ? (target.hasValue || target.line < 0) : !target.hasValue)
                return UsageError(
                    "set", toggle ? "--toggle takes PORT.LINE, not '%s'" : "'%s' has no value",
                    shown.c_str());
            // ParseTarget has already limited the value to 255, which suits a port; a line takes
            // only 0 or 1, so "1PA.3=2" is refused here.
            if (target.hasValue && (target.line >= 0 ? target.value > 1 : target.value > 255))
                return UsageError("set", "the value of '%s' is out of range", shown.c_str());
            targets.push_back(target);
        }
    }
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    // Every connector named is switched to output before the first value is written. The writes
    // below then go to ports that are already outputs.
    if (output) {
        // Indexed by connector number, 1 or 2, so element 0 stays unused. It keeps a connector
        // with several targets from having its direction rewritten for each of them.
        bool done[3] = {};
        for (const PortTarget& target : targets) {
            // With three ports to a connector, registers 0 to 2 give 1 and registers 3 to 5 give
            // 2; register 4, for example, gives 4 / 3 + 1 = 2.
            const int connector = target.reg / TARVEX_PORTS_PER_CONNECTOR + 1;
            if (done[connector]) continue;
            done[connector] = true;
            SetDirection(id, connector, false);
        }
    }
    // Targets are applied in the order given, and a line's port is read anew each time. A later
    // target thus builds on what the port reads back after the earlier writes.
    for (const PortTarget& target : targets) {
        if (target.line < 0) {
            Ortex_out2(id, target.reg, target.value);
            continue;
        }
        const int32_t now = Ortex_in2(id, target.reg);
        const int32_t bit = 1 << target.line;
        const bool on = toggle ? (now & bit) == 0 : target.value != 0;
        Ortex_out2(id, target.reg, on ? (now | bit) : (now & ~bit));
    }
    return kExitOk;
}

int RunDir(int argc, char** argv) {
    Operands args;
    if (const int status = ParseOptions(argc, argv, "dir", DirHelp, {}, args); status >= 0)
        return status;
    if (args.size() != 3) return UsageError("dir", "expected CARD CONNECTOR in|out");
    const int32_t id = CardOperand("dir", args[0]);
    if (id < 0) return kExitUsage;
    const int connector = ConnectorOperand("dir", args[1]);
    if (connector < 0) return kExitUsage;
    const char* way = args[2];
    const bool in = EqualsIgnoringCase(way, "in");
    // Once this check has passed, a false "in" can only mean "out", so the one flag is enough for
    // SetDirection.
    if (!in && !EqualsIgnoringCase(way, "out"))
        return UsageError("dir", "the direction must be 'in' or 'out', not '%s'",
                          Shown(way).c_str());
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;
    SetDirection(id, connector, in);
    return kExitOk;
}

}  // namespace tarvex
