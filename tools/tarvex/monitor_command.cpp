// tarvex monitor: polls ports and prints every change, until interrupted or enough.
#include <getopt.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "card_access.h"
#include "cli.h"
#include "ortex.h"
#include "tarvex_card.h"
#include "vcd_writer.h"

namespace tarvex {
namespace {

std::atomic<bool> s_stop{false};

void OnInterrupt(int) {
    s_stop = true;
}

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
        "Options:\n"
        "  -i, --interval MS    time between two reads (default 10)\n"
        "  -c, --count N        end after N changes\n"
        "  -d, --duration SEC   end after SEC seconds\n"
        "  -o, --vcd FILE       also write the values as a Value Change Dump\n"
        "  -n, --numeric        values as decimal numbers\n"
        "  -h, --help           show this help and exit\n"
        "\n"
        "Examples:\n"
        "  tarvex monitor 2 2PA 2PB\n"
        "  tarvex monitor --count 1 --vcd ports.vcd 0 1PA\n");
}

uint64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

bool PositiveNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out > 0;
}

}  // namespace

int RunMonitor(int argc, char** argv) {
    static const option kOptions[] = {
        {"interval", required_argument, nullptr, 'i'},
        {"count", required_argument, nullptr, 'c'},
        {"duration", required_argument, nullptr, 'd'},
        {"vcd", required_argument, nullptr, 'o'},
        {"numeric", no_argument, nullptr, 'n'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    double intervalMs = 10, count = 0, duration = 0;
    bool numeric = false;
    std::string vcdPath;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "+i:c:d:o:nh", kOptions, nullptr)) != -1) {
        switch (c) {
            case 'h':
                Help();
                return kExitOk;
            case 'i':
                if (!PositiveNumber(optarg, intervalMs))
                    return UsageError("monitor", "--interval takes milliseconds above 0, not '%s'",
                                      optarg);
                break;
            case 'c':
                if (!PositiveNumber(optarg, count))
                    return UsageError("monitor", "--count takes a number above 0, not '%s'",
                                      optarg);
                break;
            case 'd':
                if (!PositiveNumber(optarg, duration))
                    return UsageError("monitor", "--duration takes seconds above 0, not '%s'",
                                      optarg);
                break;
            case 'o':
                vcdPath = optarg;
                break;
            case 'n':
                numeric = true;
                break;
            default:
                return UsageError("monitor", "unknown option '%s'", argv[optind - 1]);
        }
    }
    if (argc - optind < 2) return UsageError("monitor", "expected CARD PORT...");
    int32_t id;
    if (!ParseCard(argv[optind], id))
        return UsageError("monitor", "CARD must be a card ID from 0 to 3, not '%s'", argv[optind]);
    std::vector<int32_t> regs;
    for (int i = optind + 1; i < argc; ++i) {
        int32_t reg;
        if (!ParsePort(argv[i], reg))
            return UsageError("monitor", "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not '%s'",
                              argv[i]);
        regs.push_back(reg);
    }
    Cards cards;
    if (!Require(cards, id)) return kExitFailure;

    std::vector<uint8_t> values;
    for (int32_t reg : regs) values.push_back(static_cast<uint8_t>(Ortex_in2(id, reg)));
    VcdWriter vcd;
    std::vector<int> signals;
    if (!vcdPath.empty()) {
        if (!vcd.Open(vcdPath)) return Error("cannot write %s", vcdPath.c_str());
        for (size_t i = 0; i < regs.size(); ++i)
            signals.push_back(
                vcd.AddSignal("card" + std::to_string(id), TarvexPortLabel(regs[i]), values[i]));
        vcd.Start();
    }
    signal(SIGINT, OnInterrupt);
    signal(SIGTERM, OnInterrupt);
    const uint64_t start = NowNs();
    const uint64_t interval = static_cast<uint64_t>(intervalMs * 1e6);
    uint64_t changes = 0;
    while (!s_stop) {
        const uint64_t wake = NowNs() + interval;
        while (!s_stop && NowNs() < wake) {
            const uint64_t left = wake - NowNs();
            const timespec pause{static_cast<time_t>(left / 1000000000u),
                                 static_cast<long>(left % 1000000000u)};
            nanosleep(&pause, nullptr);
        }
        if (s_stop) break;
        const uint64_t now = NowNs() - start;
        if (duration > 0 && now >= static_cast<uint64_t>(duration * 1e9)) break;
        for (size_t i = 0; i < regs.size(); ++i) {
            const auto v = static_cast<uint8_t>(Ortex_in2(id, regs[i]));
            if (v == values[i]) continue;
            std::printf(numeric ? "%.6f %s %u %u\n" : "%.6f %s 0x%02x 0x%02x\n",
                        static_cast<double>(now) / 1e9, TarvexPortLabel(regs[i]), values[i], v);
            std::fflush(stdout);
            if (!vcdPath.empty()) vcd.Change(now, signals[i], v);
            values[i] = v;
            ++changes;
        }
        if (count > 0 && changes >= static_cast<uint64_t>(count)) break;
    }
    return kExitOk;
}

}  // namespace tarvex
