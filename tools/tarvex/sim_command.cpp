// SPDX-License-Identifier: MIT
// tarvex sim: drives the simulated machine from outside: input levels, power-on,
// the access trace and the cards' registers and counters.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "card_access.h"
#include "cli.h"
#include "echo.h"
#include "poll_clock.h"
#include "sim_commands.h"
#include "simulator.h"
#include "stop_signals.h"
#include "tarvex_card.h"
#include "vcd_writer.h"
#include "zyndrvx_ext.h"

namespace tarvex {
namespace {

// Parses one sim command, checks which options belong to it, and runs it on the simulated machine
// or, for import and capture, without needing one. SimCommands has the driver layer start the
// simulator and then takes the active Machine, which the handlers read or change by card index.
// Users name cards by ID, so Inputs and Remove translate the ID through CardWithId first. Trace is
// the one handler that can keep running: with --follow it polls the machine until it is
// interrupted or something fails.
void Help() {
    std::printf(
        "Usage: tarvex sim [-m|--machine FILE] COMMAND [ARGS...]\n"
        "\n"
        "Drives the simulated machine that TARVEX_SIM (or --machine) names. Its cards'\n"
        "state is shared with every other process on the same machine file.\n"
        "\n"
        "Commands:\n"
        "  inputs CARD CONNECTOR A B C   set the levels on the input lines of ports A, B, C\n"
        "                                of connector 1 (J6) or 2 (J8) of the card with ID CARD\n"
        "                                (0-255)\n"
        "  reset                         every card back to power-on state, and present\n"
        "  unplug CARD                   the card with ID CARD leaves the PCI bus, as a\n"
        "                                hot-unplug does: its function is no longer listed\n"
        "                                or read, its registers read 0xff (until reset)\n"
        "  fail CARD                     the card with ID CARD stops answering: its\n"
        "                                configuration space and registers read all ones\n"
        "                                (until reset)\n"
        "  show [--json]                 first 'state FILE', the file that holds the bench's\n"
        "                                state ('state private' for state of this process\n"
        "                                alone), then each card's registers, lines and\n"
        "                                counters, one line per card: ID KIND BB:DD.F\n"
        "                                key=value... (--json: the cards alone)\n"
        "  capture [--output FILE]       this PC's PCI functions as a machine file: through\n"
        "                                the driver layer, with each card's ID where its\n"
        "                                window maps (without root, 64 bytes a function)\n"
        "  import [--output FILE] DUMP   the same from an 'lspci -xxx' dump (card IDs are not\n"
        "                                in a dump: each card gets ID 0 and a comment)\n"
        "  trace [--follow] [--vcd FILE] the accesses the cards have seen, one line each:\n"
        "                                NUMBER TIME_NS ID load|store OFFSET VALUE [stray] [late]\n"
        "                                (--vcd: a Value Change Dump from power-on values)\n"
        "\n"
        "Options may come anywhere before '--'; --json belongs to show, --follow and\n"
        "--vcd to trace, -O/--output to capture and import (standard output without).\n"
        "\n"
        "Examples:\n"
        "  tarvex sim inputs 0 J6 0x5a 0xa5 0x0f\n"
        "  tarvex sim unplug 2\n"
        "  tarvex sim show\n"
        "  tarvex sim trace --follow\n"
        "  sudo tarvex sim capture --output my-pc.toml\n"
        "  lspci -xxx > dump.txt && tarvex sim import --output my-pc.toml dump.txt\n");
}

const char* Kind(const tarvexsim::CardDesc& c) {
    return TarvexKindName(c.kind);
}

// Any value other than the two absences shows as present.
const char* PresenceName(tarvexsim::CardPresence presence) {
    switch (presence) {
        case tarvexsim::kCardUnplugged:
            return "unplugged";
        case tarvexsim::kCardNotAnswering:
            return "not-answering";
        default:
            return "present";
    }
}

// The bytes in decimal for JSON, else as two hexadecimal digits each.
std::string Bytes(const std::array<uint8_t, 6>& bytes, const char* separator, bool decimal) {
    // The bytes 0x5a and 0x0a come out as "90, 10" for JSON with the separator ", ", and as
    // "5a,0a" in text with ",".
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char text[8];
        std::snprintf(text, sizeof text, decimal ? "%u" : "%02x", bytes[i]);
        // The conversion to std::string makes this a string concatenation; two plain char pointers
        // cannot be added.
        out += (i == 0 ? "" : separator) + std::string(text);
    }
    return out;
}

int Show(tarvexsim::Machine& m, bool json) {
    const auto& cards = m.desc().cards;
    // Where the state lies, so that a user can tell whether two programs share it.
    if (!json) {
        // An empty path means that the state belongs to this process alone. The JSON form leaves
        // this line out, so that its output is one array and nothing else.
        const std::string state = m.StatePath();
        std::printf("state %s\n", state.empty()
                                      ? "private"
                                      : tarvexmsg::Echo(state, tarvexmsg::kMostPathBytes).c_str());
    }
    if (json) std::printf("[");
    for (size_t i = 0; i < cards.size(); ++i) {
        const tarvexsim::CardDesc& c = cards[i];
        // One snapshot supplies the registers, lines and counters of the card; its presence is
        // asked separately, by the same index.
        const tarvexsim::CardSnapshot s = m.Card(i);
        char address[16];
        std::snprintf(address, sizeof address, "%02x:%02x.%x", c.function.address.bus,
                      c.function.address.device, c.function.address.function);
        // Both forms print the same card fields and must be kept in step; only the notation
        // differs, decimal for JSON and hexadecimal for registers in text. The casts make the
        // counters fit %llu whatever type uint64_t is on the platform.
        if (json) {
            std::printf(
                "%s\n  {\"id\": %d, \"kind\": \"%s\", \"address\": \"%s\", \"direction\": %u, "
                "\"status\": %u, \"latches\": [%s], \"ports\": [%s], \"inputs\": [%s], "
                "\"accesses\": %llu, \"stray\": %llu, \"violations\": %llu, \"presence\": \"%s\"}",
                i == 0 ? "" : ",", c.cardId, Kind(c), address, s.direction, s.status,
                Bytes(s.latches, ", ", true).c_str(), Bytes(s.ports, ", ", true).c_str(),
                Bytes(s.inputs, ", ", true).c_str(),
                static_cast<unsigned long long>(s.counters.accesses),
                static_cast<unsigned long long>(s.counters.stray),
                static_cast<unsigned long long>(s.counters.violations),
                PresenceName(m.Presence(i)));
        } else {
            std::printf(
                "%d %s %s direction=0x%02x status=0x%02x latches=%s ports=%s inputs=%s "
                "accesses=%llu stray=%llu violations=%llu presence=%s\n",
                c.cardId, Kind(c), address, s.direction, s.status,
                Bytes(s.latches, ",", false).c_str(), Bytes(s.ports, ",", false).c_str(),
                Bytes(s.inputs, ",", false).c_str(),
                static_cast<unsigned long long>(s.counters.accesses),
                static_cast<unsigned long long>(s.counters.stray),
                static_cast<unsigned long long>(s.counters.violations),
                PresenceName(m.Presence(i)));
        }
    }
    // A machine without cards gives "[]"; otherwise the closing bracket gets a line of its own.
    if (json) std::printf("%s]\n", cards.empty() ? "" : "\n");
    return kExitOk;
}

// The machine's first card with ID `id`, or the machine's card count.
size_t CardWithId(const tarvexsim::Machine& m, int32_t id) {
    // When no card matches, the index returned is one past the last card. Inputs and Remove pass
    // it on unchecked and rely on the machine's setter returning false for it. If two cards share
    // an ID, only the first can be reached this way.
    const auto& cards = m.desc().cards;
    size_t i = 0;
    while (i < cards.size() && cards[i].cardId != id) ++i;
    return i;
}

// All five operands are checked before the machine is touched, so a bad level for port C leaves
// ports A and B as they were.
int Inputs(tarvexsim::Machine& m, const Operands& args) {
    if (args.size() != 5) return UsageError("sim", "expected inputs CARD CONNECTOR A B C");
    const int32_t id = CardOperand("sim", args[0]);
    if (id < 0) return kExitUsage;
    const int connector = ConnectorOperand("sim", args[1]);
    if (connector < 0) return kExitUsage;
    std::array<uint8_t, 3> levels{};
    // The levels follow CARD and CONNECTOR, hence the offset of 2: in 'inputs 0 J6 0x5a 0xa5
    // 0x0f', levels becomes 0x5a, 0xa5, 0x0f for ports A, B and C.
    for (size_t i = 0; i < 3; ++i) {
        uint64_t v = 0;
        if (!ParseNumber(args[2 + i], 255, v))
            return UsageError("sim", "a level must be a number from 0 to 255, not '%s'",
                              Shown(args[2 + i]).c_str());
        // ParseNumber was given 255 as its bound, so the cast loses nothing.
        levels[i] = static_cast<uint8_t>(v);
    }
    if (!m.SetInputs(CardWithId(m, id), connector, levels))
        return Error("the simulated machine has no card with ID %d", id);
    return kExitOk;
}

// sim unplug and sim fail: the card goes away for every process on the bench.
int Remove(tarvexsim::Machine& m, const std::string& command, const Operands& args) {
    // The command is "unplug" or "fail" here, as SimCommands calls this for no other; the choice
    // below treats whatever is not "unplug" as "fail".
    if (args.size() != 1) return UsageError("sim", "expected %s CARD", command.c_str());
    const int32_t id = CardOperand("sim", args[0]);
    if (id < 0) return kExitUsage;
    if (!m.SetPresence(CardWithId(m, id), command == "unplug" ? tarvexsim::kCardUnplugged
                                                              : tarvexsim::kCardNotAnswering))
        return Error("the simulated machine has no card with ID %d", id);
    return kExitOk;
}

void PrintEntry(const tarvexsim::Machine& m, const tarvexsim::TraceEntry& e) {
    // An entry names its card by index in the machine, not by ID; an index outside the card list
    // prints as -1.
    const int id = e.card < m.desc().cards.size() ? m.desc().cards[e.card].cardId : -1;
    std::printf("%llu %llu %d %s 0x%03x 0x%02x%s%s\n", static_cast<unsigned long long>(e.number),
                static_cast<unsigned long long>(e.timeNs), id, e.store ? "store" : "load", e.offset,
                e.value, e.stray ? " stray" : "", e.violation ? " late" : "");
}

// Each round takes the entries from number `next` on and prints them or writes them to the dump.
// Without --follow the loop body runs once, so the trace is told as it stands and the command
// ends.
int Trace(tarvexsim::Machine& m, bool follow, const char* vcdPath) {
    VcdWriter vcd;
    // Filled only for --vcd and only for the first 32 cards; the loop below leaves entries of
    // later cards out of the dump.
    int signals[32][8];  // by machine card, registers 0-6 and the control register
    const auto& cards = m.desc().cards;
    const std::string vcdShown = vcdPath != nullptr ? Shown(vcdPath) : "";
    if (vcdPath != nullptr) {
        if (!vcd.Open(vcdPath)) return CannotWrite(vcdShown, vcd.Error());
        // Every register starts as a load reads it at power-on.
        for (size_t i = 0; i < cards.size() && i < 32; ++i) {
            // The signals are added with their power-on values before Start. The scope name
            // carries the card's index as well as its ID, so two cards with ID 0 stay apart as
            // card0_0 and card0_1.
            const tarvexsim::CardSnapshot power = m.PowerOnCard(i);
            for (int r = 0; r < 8; ++r)
                signals[i][r] = vcd.AddSignal(
                    "card" + std::to_string(cards[i].cardId) + "_" + std::to_string(i),
                    r < 6    ? TarvexPortLabel(r)
                    : r == 6 ? "R6"
                             : "R255",
                    r < 6    ? power.ports[static_cast<size_t>(r)]
                    : r == 6 ? power.direction
                             : power.status);
        }
        if (!vcd.Start()) return CannotWrite(vcdShown, vcd.Error());
    }
    // A start of 0 stands for "no access dumped yet".
    uint64_t next = 0, start = 0;
    // From here Ctrl+C is noticed by the loop's own checks, so the dump is still closed after it.
    StopOn({SIGINT});
    do {
        for (const tarvexsim::TraceEntry& e : m.Trace(next)) {
            if (vcdPath == nullptr) {
                PrintEntry(m, e);
            } else if (e.card < 32 && !e.stray) {
                // Time in the dump counts from the first access written to it, not from the
                // machine's own clock.
                if (start == 0) start = e.timeNs;
                // Registers lie four bytes apart. Offset 0x18 gives register 6 and slot 6, the
                // direction; a higher one such as 0x3fc, register 255, falls into slot 7, the
                // status.
                const uint32_t reg = e.offset / 4;
                const int r = reg <= 6 ? static_cast<int>(reg) : 7;
                if (!vcd.Change(e.timeNs - start, signals[e.card][r], e.value))
                    return CannotWrite(vcdShown, vcd.Error());
            }
            // Moves on for entries left out of the dump too, so that no entry is taken twice.
            next = e.number + 1;
        }
        // Checked in every round, so --follow ends once its output can no longer be written.
        if (!OutputWritten()) return kExitFailure;
        // The wait is 50 ms, about twenty polls a second; a signal shortens it, and a stop already
        // asked for skips it.
        if (follow && !StopAsked()) {
            PauseNs(50 * 1000 * 1000);
        }
        // If the trace has moved past `next` but gives nothing from there, the wanted entries are
        // gone. Without this jump --follow would keep asking for them.
        if (next < m.TraceNext() && m.Trace(next).empty()) next = m.TraceNext();  // overwritten
        bool moved = false;
        std::string why;
        // Another process may replace the shared state while this one follows it, so the
        // attachment is renewed in each round; a single pass has no need of it.
        if (follow && !m.KeepOnBench(moved, why))
            return Error("the simulated bench is gone: %s", why.c_str());
        if (moved) {
            std::fprintf(stderr,
                         "tarvex: the simulated bench's state was made anew (powered on); "
                         "following it from its first access\n");
            // The new state is read from its beginning: keeping a `next` of 500, say, would pass
            // over its first 500 accesses.
            next = 0;
        }
    } while (follow && !StopAsked());
    // Also reached without --vcd, on a writer that was never opened.
    if (!vcd.Close()) return CannotWrite(vcdShown, vcd.Error());
    return kExitOk;
}

int SimCommands(int argc, char** argv) {
    ZynDrvXSettings settings{};
    settings.size = sizeof settings;
    // The settings supply the default machine file; ParseOptions overwrites the same pointer when
    // --machine is given.
    ZynDrvXGetSettings(&settings);
    const char* machine = settings.simMachine;
    bool json = false, follow = false;
    const char* vcdPath = nullptr;
    const char* output = nullptr;
    Operands args;
    if (const int status = ParseOptions(argc, argv, "sim", Help,
                                        {{"machine", 'm', nullptr, &machine},
                                         {"json", 'j', &json},
                                         {"follow", 'f', &follow},
                                         {"vcd", 'o', nullptr, &vcdPath},
                                         {"output", 'O', nullptr, &output}},
                                        args);
        status >= 0)
        return status;
    if (args.empty()) return UsageError("sim", "no sim command given");
    const std::string command = args[0];
    // With the name removed, args[0] is the command's first operand, which is how the handlers
    // count them.
    args.erase(args.begin());
    // The name is checked before the options, so a mistyped command is reported as unknown and not
    // as a misplaced option.
    if (command != "inputs" && command != "reset" && command != "show" && command != "trace" &&
        command != "capture" && command != "import" && command != "unplug" && command != "fail")
        return UsageError("sim", "unknown sim command '%s'", Shown(command.c_str()).c_str());
    if (json && command != "show") return UsageError("sim", "--json belongs to 'sim show'");
    if ((follow || vcdPath != nullptr) && command != "trace")
        return UsageError("sim", "--%s belongs to 'sim trace'", follow ? "follow" : "vcd");
    if (output != nullptr && command != "capture" && command != "import")
        return UsageError("sim", "--output belongs to 'sim capture' and 'sim import'");
    // These commands check their own operands; the others take none and are refused here if they
    // get one.
    const bool takesArgs =
        command == "inputs" || command == "import" || command == "unplug" || command == "fail";
    if (!takesArgs && !args.empty())
        return UsageError("sim", "%s takes no arguments, not '%s'", command.c_str(),
                          Shown(args[0]).c_str());
    // A copy: the settings' texts last only until the layer reads them again.
    const std::string machineFile = machine;
    // An empty name stands for no --output, which means standard output.
    const std::string written = output != nullptr ? output : "";
    // Handled before a machine is asked for, so a dump can be imported without TARVEX_SIM or
    // --machine.
    if (command == "import") return SimImport(args, written);
    // The simulator is started here only if --machine names another file than the settings do;
    // otherwise capture reads through the driver layer as it is already set up.
    if (command == "capture") {
        // It reads the PC the driver layer runs on, which --machine may name.
        if (machineFile != settings.simMachine && ZynDrvXStartSimulator(machineFile.c_str()) == 0)
            return Error("%s", ZynDrvXLastError());
        return SimCapture(written);
    }
    if (machineFile.empty())
        return UsageError("sim", "no simulated machine: set TARVEX_SIM or give --machine FILE");
    // The driver layer loads the machine as every program on it does, with the
    // state that the environment asks for.
    if (ZynDrvXStartSimulator(machineFile.c_str()) == 0) return Error("%s", ZynDrvXLastError());
    // Active is dereferenced without a test, so this line must stay behind the successful start
    // above.
    tarvexsim::Machine& m = *tarvexsim::Machine::Active();
    if (command == "inputs") return Inputs(m, args);
    if (command == "unplug" || command == "fail") return Remove(m, command, args);
    if (command == "show") return Show(m, json);
    if (command == "trace") return Trace(m, follow, vcdPath);
    // Only "reset" gets this far. A command added to the list of names above must also be
    // dispatched before this line, or it would power on every card and lose the bench's state.
    m.PowerOn();
    return kExitOk;
}

}  // namespace
}  // namespace tarvex

// SimCommands is local to this source file; this function in the global namespace is the way in
// from other ones.
int TarvexSimCommands(int argc, char** argv) {
    return tarvex::SimCommands(argc, argv);
}
