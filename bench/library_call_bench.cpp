// One Ortex_in2 and one Ortex_out2 through the library's exported interface, on the
// bench that the environment names (TARVEX_SIM, or ZYNDRVX_ROOT for a fake sysfs
// tree): the C side of python_call_bench.py, which times the same calls through the
// Python package the same way. Calls are timed in batches; prints the median time
// per call over the batches, in nanoseconds.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ortex.h"
#include "ortex_ext.h"

namespace {

double NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

template <typename Call>
double MedianPerCall(int batches, int calls, Call call) {
    std::vector<double> perCall;
    for (int b = 0; b < batches; ++b) {
        const double start = NowNs();
        for (int i = 0; i < calls; ++i) call(i);
        perCall.push_back((NowNs() - start) / calls);
    }
    std::nth_element(perCall.begin(), perCall.begin() + batches / 2, perCall.end());
    return perCall[static_cast<size_t>(batches / 2)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: library_call_bench CARD BATCHES CALLS\n");
        return 2;
    }
    const int32_t id = std::atoi(argv[1]);
    const int batches = std::max(1, std::atoi(argv[2]));
    const int calls = std::max(1, std::atoi(argv[3]));
    int32_t valid[4] = {};
    if (Ortex_open2() != 0 || Ortex_getvalidid2(valid) != 0 || id < 0 || id > 3 ||
        valid[id] != 1) {
        std::fprintf(stderr, "library_call_bench: no card with ID %d: %s\n", id,
                     Ortex_ext_scanerror());
        return 1;
    }
    volatile int32_t sink = 0;
    const double in2 = MedianPerCall(batches, calls, [&](int) { sink = Ortex_in2(id, 3); });
    const double out2 = MedianPerCall(batches, calls, [&](int i) { Ortex_out2(id, 0, i); });
    Ortex_close2();
    std::printf("in2 %.1f\nout2 %.1f\n", in2, out2);
    return 0;
}
