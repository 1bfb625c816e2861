// SPDX-License-Identifier: MIT
// tarvex monitor: polls ports and prints every change, until interrupted or enough.
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "card_access.h"
#include "card_presence.h"
#include "cli.h"
#include "ortex.h"
#include "poll_clock.h"
#include "stop_signals.h"
#include "tarvex_card.h"
#include "vcd_writer.h"
#include "zyndrvx.h"
#include "zyndrvx_ext.h"

namespace tarvex {
namespace {

void Help() {
    std::printf(
        "Usage: tarvex monitor [OPTIONS] CARD PORT...\n"
        "\n"
        "Reads the ports of the card with ID CARD (0-3) every interval and prints a line\n"
        "for every change, until Ctrl+C:\n"
        "\n"
        "  SECONDS PORT OLD NEW      e.g. '0.123456 2PA 0x00 0x5a'\n"
        "\n"
        "SECONDS counts from the start. Directions are left as they are.\n"
        "\n"
        "Every 100 ms, and before telling a change, it checks that the card is still\n"
        "there: its function still on the PCI bus with the card's IDs. A card that is\n"
        "gone or no longer answers ends it with a message and exit status 3.\n"
        "\n"
        "Options, anywhere before '--':\n"
        "  -i, --interval MS    milliseconds between two reads (default 10; at most an\n"
        "                       hour)\n"
        "  -c, --count N        end after N change lines (a whole number)\n"
        "  -d, --duration SEC   end after SEC seconds, a fraction allowed (at most a\n"
        "                       year), even within an interval\n"
        "  -o, --vcd FILE       also write the values as a Value Change Dump\n"
        "  -n, --numeric        values as decimal numbers\n"
        "  -h, --help           show this help and exit\n"
        "\n"
        "Examples:\n"
        "  tarvex monitor 2 2PA 2PB\n"
        "  tarvex monitor --count 1 --vcd ports.vcd 0 1PA\n");
}

// Bounds of the options, more than any use asks: far larger ones (1e300, inf)
// overflowed the clock's nanoseconds.
constexpr uint64_t kMaxIntervalMs = 3600000;     // an hour
constexpr double kMaxDurationS = 365 * 86400.0;  // a year

// How often the card's presence is checked when nothing changes: a read of its
// configuration space costs more than the poll itself, and a card seldom goes away.
constexpr uint64_t kCheckEveryNs = 100000000;  // 100 ms

// The exit status when the card went away while it was watched.
constexpr int kExitCardGone = 3;

// Seconds above 0 and up to `most`, with a fraction.
bool Seconds(const char* text, double most, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out > 0 && out <= most;
}

// A whole number above 0 and up to `most`.
bool Positive(const char* text, uint64_t most, uint64_t& out) {
    return ParseNumber(text, most, out) && out > 0;
}

// What to watch and how, from the command line.
struct Watch {
    int32_t id = 0;
    std::vector<int32_t> regs;
    uint64_t intervalMs = 10;
    double duration = 0;  // seconds; 0 for no end
    uint64_t count = 0;   // changes; 0 for no end
    const char* vcdPath = nullptr;
    bool numeric = false;
};

// The Value Change Dump, when one is asked for: a signal for each port watched.
struct Dump {
    VcdWriter vcd;
    std::vector<int> signals;
    std::string shown;  // the path as messages show it
};

// The options and operands, checked; -1 to go on, else the exit status.
int ParseWatch(int argc, char** argv, Watch& w) {
    const char* intervalText = nullptr;
    const char* countText = nullptr;
    const char* durationText = nullptr;
    Operands args;
    if (const int status = ParseOptions(argc, argv, "monitor", Help,
                                        {{"interval", 'i', nullptr, &intervalText},
                                         {"count", 'c', nullptr, &countText},
                                         {"duration", 'd', nullptr, &durationText},
                                         {"vcd", 'o', nullptr, &w.vcdPath},
                                         {"numeric", 'n', &w.numeric}},
                                        args);
        status >= 0)
        return status;
    if (intervalText != nullptr && !Positive(intervalText, kMaxIntervalMs, w.intervalMs))
        return UsageError(
            "monitor", "--interval takes milliseconds above 0, up to 3600000 (an hour), not '%s'",
            Shown(intervalText).c_str());
    if (countText != nullptr && !Positive(countText, UINT64_MAX, w.count))
        return UsageError("monitor", "--count takes a whole number above 0, not '%s'",
                          Shown(countText).c_str());
    if (durationText != nullptr && !Seconds(durationText, kMaxDurationS, w.duration))
        return UsageError("monitor",
                          "--duration takes seconds above 0, up to 31536000 (a year), not '%s'",
                          Shown(durationText).c_str());
    if (args.size() < 2) return UsageError("monitor", "expected CARD PORT...");
    w.id = CardOperand("monitor", args[0]);
    if (w.id < 0) return kExitUsage;
    for (size_t i = 1; i < args.size(); ++i) {
        int32_t reg;
        if (!ParsePort(args[i], reg))
            return UsageError("monitor", "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not '%s'",
                              Shown(args[i]).c_str());
        w.regs.push_back(reg);
    }
    return -1;
}

// Opens the dump and writes its header with the ports' first values.
int StartDump(const Watch& w, const std::vector<uint8_t>& values, Dump& dump) {
    dump.shown = Shown(w.vcdPath);
    if (!dump.vcd.Open(w.vcdPath)) return CannotWrite(dump.shown, dump.vcd.Error());
    for (size_t i = 0; i < w.regs.size(); ++i)
        dump.signals.push_back(dump.vcd.AddSignal("card" + std::to_string(w.id),
                                                  TarvexPortLabel(w.regs[i]), values[i]));
    if (!dump.vcd.Start()) return CannotWrite(dump.shown, dump.vcd.Error());
    return kExitOk;
}

// Reads the ports every interval and tells each change, from `values` on, until a
// stop signal, the duration or the count of changes ends it, or the card goes away.
int Sample(const Watch& w, std::vector<uint8_t>& values, Dump& dump) {
    StopOn({SIGINT, SIGTERM});
    const uint64_t start = MonotonicNs();
    const uint64_t interval = w.intervalMs * 1000000u;
    const auto end = static_cast<uint64_t>(w.duration * 1e9);
    uint64_t changes = 0;
    const bool simulated = std::string(ZynDrvXBackendName()) == "sim";
    OrtexCardInfo card{};
    card.size = sizeof card;
    Ortex_ext_card(w.id, &card);
    uint64_t checked = 0;
    std::vector<uint8_t> now(values.size());
    while (!StopAsked()) {
        // The duration bounds the wait too: a long interval still ends on time.
        uint64_t wake = MonotonicNs() + interval;
        if (w.duration > 0) wake = std::min(wake, start + end);
        while (!StopAsked() && MonotonicNs() < wake) {
            PauseNs(wake - MonotonicNs());
        }
        if (StopAsked()) break;
        // Another process may replace the simulated bench's state: starting the layer
        // again attaches to the bench's state as it is now.
        if (simulated && InitializeZynDrvX() != 1)
            return Error("monitor: the simulated bench is gone: %s", ZynDrvXLastError());
        const uint64_t at = MonotonicNs() - start;
        if (w.duration > 0 && at >= end) break;
        bool changed = false;
        for (size_t i = 0; i < w.regs.size(); ++i) {
            now[i] = static_cast<uint8_t>(Ortex_in2(w.id, w.regs[i]));
            changed = changed || now[i] != values[i];
        }
        // A read of a card that went away gives what the bus gives (all ones on PCI,
        // 0 under QEMU), which the library cannot tell from a value: a change is told
        // only once the card is known to be there still.
        if (changed || at - checked >= kCheckEveryNs) {
            checked = at;
            if (const std::string absence = CardAbsence(w.id, card); !absence.empty()) {
                Error("%s", absence.c_str());
                return kExitCardGone;
            }
        }
        for (size_t i = 0; i < w.regs.size(); ++i) {
            const uint8_t v = now[i];
            if (v == values[i]) continue;
            std::printf(w.numeric ? "%.6f %s %u %u\n" : "%.6f %s 0x%02x 0x%02x\n",
                        static_cast<double>(at) / 1e9, TarvexPortLabel(w.regs[i]), values[i], v);
            if (!OutputWritten()) return kExitFailure;
            if (w.vcdPath != nullptr && !dump.vcd.Change(at, dump.signals[i], v))
                return CannotWrite(dump.shown, dump.vcd.Error());
            values[i] = v;
            // Exactly N lines, also when several ports changed in this poll.
            if (++changes == w.count) return kExitOk;
        }
    }
    return kExitOk;
}

}  // namespace

int RunMonitor(int argc, char** argv) {
    Watch w;
    if (const int status = ParseWatch(argc, argv, w); status >= 0) return status;
    Cards cards;
    if (!Require(cards, w.id)) return kExitFailure;
    std::vector<uint8_t> values;
    for (const int32_t reg : w.regs) values.push_back(static_cast<uint8_t>(Ortex_in2(w.id, reg)));
    Dump dump;
    if (w.vcdPath != nullptr) {
        if (const int status = StartDump(w, values, dump); status != kExitOk) return status;
    }
    // The dump of a card that went away ends where the card did.
    const int status = Sample(w, values, dump);
    if (status != kExitOk && status != kExitCardGone) return status;
    if (!dump.vcd.Close()) return CannotWrite(dump.shown, dump.vcd.Error());
    return status;
}

}  // namespace tarvex
