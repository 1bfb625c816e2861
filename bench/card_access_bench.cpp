// SPDX-License-Identifier: MIT
// The multi-card operations on cards mapped from a fake sysfs tree (plain files, so
// memory speed), beside a raw access through the same mapping; and the busy wait of
// 494f cards against the delay asked for.
//
// Both kinds sit in one tree. Accesses to the 494f card always wait; the process-wide
// kind, which the open leaves at 2, is set to 1 for the 0101 card's benchmarks, so
// that theirs do not.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "card_table.h"
#include "library_state.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "pci_config_space.h"
#include "tarvex_card.h"
#include "tarvex_mmio.h"

using ortex::g_state;

namespace {

namespace fs = std::filesystem;

void WriteFunction(const fs::path& devices, const char* name, uint16_t deviceId, uint32_t bar0,
                   uint32_t length, char directionRegister) {
    const fs::path dir = devices / name;
    fs::create_directories(dir);
    std::vector<char> config(PCICFG_SPACE_SIZE, 0);
    config[PCICFG_VENDOR_ID] = static_cast<char>(TARVEX_VENDOR_ID & 0xFF);
    config[PCICFG_VENDOR_ID + 1] = static_cast<char>(TARVEX_VENDOR_ID >> 8);
    config[PCICFG_DEVICE_ID] = static_cast<char>(deviceId);
    config[PCICFG_DEVICE_ID + 1] = static_cast<char>(deviceId >> 8);
    // The driver layer maps a window only while its memory decoding is on.
    config[PCICFG_COMMAND] = static_cast<char>(PCICFG_COMMAND_MEMORY);
    for (size_t i = 0; i < 4; ++i) config[PCICFG_BAR0 + i] = static_cast<char>(bar0 >> (8 * i));
    std::ofstream(dir / "config", std::ios::binary)
        .write(config.data(), static_cast<std::streamsize>(config.size()));
    char line[96];
    std::snprintf(line, sizeof line, "0x%016x 0x%016x 0x0000000000040200\n", bar0,
                  bar0 + length - 1);
    std::ofstream(dir / "resource") << line;
    std::vector<char> window(std::max(length, 4096u), 0);
    window[TarvexRegisterOffset(TARVEX_REG_DIRECTION)] =
        directionRegister;  // what the card's ID bits read
    std::ofstream(dir / "resource0", std::ios::binary)
        .write(window.data(), static_cast<std::streamsize>(window.size()));
}

// Why the cards below did not open, as the library says it; "" once they are open.
std::string OpenFailure() {
    if (Ortex_open2() == 0 && g_state.cardTable[0].valid == 1 && g_state.cardTable[1].valid == 1)
        return "";
    std::string failure = "cannot open the fake cards";
    if (Ortex_ext_cardcount() == 0) return failure + ": " + Ortex_ext_scanerror();
    for (int32_t position = 0; position < Ortex_ext_cardcount(); ++position) {
        OrtexCardStatus card{};
        card.size = sizeof card;
        if (Ortex_ext_cardstatus(position, &card) == 0 && card.state != ORTEX_CARD_FILED)
            failure += "; card " + std::to_string(position) + " in state " +
                       std::to_string(card.state) + ": " + card.detail;
    }
    return failure;
}

// Card ID 0: a 0101 card; card ID 1: a 494f card (their register 6 reads 0 and 0x08).
// The tree is removed once the cards are mapped: the windows stay.
bool Opened(benchmark::State& state) {
    static const std::string failure = [] {
        const fs::path root =
            fs::temp_directory_path() / ("tarvex-bench-" + std::to_string(::getpid()));
        const fs::path devices = root / "sys/bus/pci/devices";
        WriteFunction(devices, "0000:00:01.0", TARVEX_DEVICE_KIND1, 0xfd000000, TARVEX_WINDOW_KIND1,
                      0x00);
        WriteFunction(devices, "0000:00:02.0", TARVEX_DEVICE_KIND2, 0xfebff000, TARVEX_WINDOW_KIND2,
                      static_cast<char>(TARVEX_ID_BIT_LOW));
        ::setenv("ZYNDRVX_ROOT", root.c_str(), 1);
        ::unsetenv("TARVEX_SIM");
        std::string why = OpenFailure();
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return why;
    }();
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return failure.empty();
}

void BM_In2(benchmark::State& state) {
    if (!Opened(state)) return;
    g_state.devKind = 1;
    for (auto _ : state) benchmark::DoNotOptimize(Ortex_in2(0, 3));
}

void BM_Out2(benchmark::State& state) {
    if (!Opened(state)) return;
    g_state.devKind = 1;
    int32_t v = 0;
    for (auto _ : state) Ortex_out2(0, 3, ++v);
}

void BM_RawLoad(benchmark::State& state) {
    if (!Opened(state)) return;
    uint8_t* reg = g_state.cardTable[0].base + 4 * 3;
    for (auto _ : state) benchmark::DoNotOptimize(MmioRead8(reg));
}

void BM_RawStore(benchmark::State& state) {
    if (!Opened(state)) return;
    uint8_t* reg = g_state.cardTable[0].base + 4 * 3;
    uint8_t v = 0;
    for (auto _ : state) MmioWrite8(reg, ++v);
}

double NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Times every call on its own and reports the median against the delay.
template <typename Call>
void TimeAgainstDelay(benchmark::State& state, double delayUs, Call call) {
    std::vector<double> elapsed;
    for (auto _ : state) {
        const double start = NowUs();
        call();
        elapsed.push_back(NowUs() - start);
    }
    const auto middle = elapsed.begin() + static_cast<std::ptrdiff_t>(elapsed.size() / 2);
    std::nth_element(elapsed.begin(), middle, elapsed.end());
    const double median = elapsed[elapsed.size() / 2];
    state.counters["delay_us"] = delayUs;
    state.counters["median_us"] = median;
    state.counters["overshoot_us"] = median - delayUs;
}

double DelayOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 10.0;
}

void BM_WaitMicroseconds(benchmark::State& state) {
    if (!Opened(state)) return;
    const double delay = DelayOf(state);
    TimeAgainstDelay(state, delay, [delay] { WaitMicroseconds(delay); });
}

void BM_Out2Kind2(benchmark::State& state) {
    if (!Opened(state)) return;
    g_state.wr2wrDelay = DelayOf(state);
    int32_t v = 0;
    TimeAgainstDelay(state, g_state.wr2wrDelay, [&v] { Ortex_out2(1, 3, ++v); });
    g_state.wr2wrDelay = 1.0;
}

BENCHMARK(BM_In2);
BENCHMARK(BM_RawLoad);
BENCHMARK(BM_Out2);
BENCHMARK(BM_RawStore);
// Delays in tenths of a microsecond: 1.0 and 2.5 us.
BENCHMARK(BM_WaitMicroseconds)->Arg(10)->Arg(25);
BENCHMARK(BM_Out2Kind2)->Arg(10)->Arg(25);

}  // namespace

BENCHMARK_MAIN();
