// SPDX-License-Identifier: MIT
// Times whole runs of `tarvex scan` and `lspci -n` (which reads the same 64-byte
// header of each function), alternating the two so that both see the same machine
// state, and prints the median, the quartiles and the ratio of the medians.
//
//   scan_vs_lspci [--runs N] [--warmup N] [--tarvex PATH]
//
// Exits 0 after a measurement, 1 when a command fails, 2 on a usage error, and 77
// (skipped) where there is nothing to compare: no lspci, or no PCI bus in sysfs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kSkipped = 77;

struct Candidate {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> ms;
};

struct Run {
    int error = 0;  // errno of a start that failed, else 0
    bool ok = false;
    double ms = 0;  // wall time when ok
};

// One run with its output sent to /dev/null.
Run TimeRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    run.error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (run.error != 0) return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    return run;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// A count from the whole of `text`, or -1.
int Count(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 0 || n > 1000000) return -1;
    return static_cast<int>(n);
}

int Usage() {
    std::fprintf(stderr, "usage: scan_vs_lspci [--runs N] [--warmup N] [--tarvex PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    int warmup = 10;
    std::string tarvex = TARVEX_BINARY;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--runs") == 0 && hasValue)
            runs = Count(argv[++i]);
        else if (std::strcmp(argv[i], "--warmup") == 0 && hasValue)
            warmup = Count(argv[++i]);
        else if (std::strcmp(argv[i], "--tarvex") == 0 && hasValue)
            tarvex = argv[++i];
        else
            return Usage();
    }
    if (runs < 1 || warmup < 0) {
        std::fprintf(stderr, "scan_vs_lspci: --runs takes a count from 1, --warmup from 0\n");
        return Usage();
    }
    struct stat st {};
    if (::stat("/sys/bus/pci/devices", &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("scan_vs_lspci: skipped: this machine has no /sys/bus/pci\n");
        return kSkipped;
    }

    Candidate candidates[] = {
        {"tarvex scan", {tarvex, "scan"}, {}},
        {"lspci -n", {"lspci", "-n"}, {}},
    };
    // Warm-up rounds first, then ABBA order, so that neither command always runs
    // right after the other.
    for (int i = 0; i < warmup + runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            Candidate& c = candidates[(i % 2 == 0) ? k : 1 - k];
            const Run run = TimeRun(c.argv);
            if (run.error != 0 && &c == &candidates[1]) {
                std::printf("scan_vs_lspci: skipped: cannot run lspci (%s); it is in pciutils\n",
                            std::strerror(run.error));
                return kSkipped;
            }
            if (!run.ok) {
                std::fprintf(stderr, "scan_vs_lspci: '%s' failed%s%s\n", c.label,
                             run.error != 0 ? ": " : "",
                             run.error != 0 ? std::strerror(run.error) : "");
                return 1;
            }
            if (i >= warmup) c.ms.push_back(run.ms);
        }
    }

    std::printf("%d alternating runs each, %d warm-up\n", runs, warmup);
    std::printf("%-12s %10s %10s %10s\n", "command", "q1 ms", "median ms", "q3 ms");
    for (const Candidate& c : candidates)
        std::printf("%-12s %10.3f %10.3f %10.3f\n", c.label, Quantile(c.ms, 0.25),
                    Quantile(c.ms, 0.5), Quantile(c.ms, 0.75));
    std::printf("ratio of medians (tarvex scan / lspci -n): %.3f\n",
                Quantile(candidates[0].ms, 0.5) / Quantile(candidates[1].ms, 0.5));
    return 0;
}
