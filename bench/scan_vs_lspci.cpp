// Times whole runs of `tarvex scan` and `lspci -xxx` (which reads the same 256 bytes
// per function), alternating the two so that both see the same machine state, and
// prints the median, the quartiles and the ratio of the medians.
//
//   scan_vs_lspci [--runs N] [--warmup N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Candidate {
    const char* label;
    std::vector<std::string> argv;
    std::vector<double> ms;
};

// One run with output sent to /dev/null; its wall time in milliseconds, or < 0.
double TimeRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    int warmup = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--warmup") == 0 && i + 1 < argc) {
            warmup = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: scan_vs_lspci [--runs N] [--warmup N]\n");
            return 2;
        }
    }
    if (runs < 1 || warmup < 0) {
        std::fprintf(stderr, "scan_vs_lspci: --runs must be at least 1\n");
        return 2;
    }

    Candidate candidates[] = {
        {"tarvex scan", {TARVEX_BINARY, "scan"}, {}},
        {"lspci -xxx", {"lspci", "-xxx"}, {}},
    };
    for (int i = 0; i < warmup; ++i)
        for (Candidate& c : candidates) TimeRun(c.argv);
    for (int i = 0; i < runs; ++i) {
        // ABBA order, so that neither command always runs right after the other.
        for (int k = 0; k < 2; ++k) {
            Candidate& c = candidates[(i % 2 == 0) ? k : 1 - k];
            const double ms = TimeRun(c.argv);
            if (ms < 0) {
                std::fprintf(stderr, "scan_vs_lspci: '%s' failed\n", c.label);
                return 1;
            }
            c.ms.push_back(ms);
        }
    }

    std::printf("%d alternating runs each, %d warm-up\n", runs, warmup);
    std::printf("%-12s %10s %10s %10s\n", "command", "q1 ms", "median ms", "q3 ms");
    for (const Candidate& c : candidates)
        std::printf("%-12s %10.3f %10.3f %10.3f\n", c.label, Quantile(c.ms, 0.25),
                    Quantile(c.ms, 0.5), Quantile(c.ms, 0.75));
    std::printf("ratio of medians (tarvex scan / lspci -xxx): %.3f\n",
                Quantile(candidates[0].ms, 0.5) / Quantile(candidates[1].ms, 0.5));
    return 0;
}
