// SPDX-License-Identifier: MIT
// What one register access costs on the simulated machine (a fault, emulated
// against the card model) beside the same primitive on plain memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "simulator.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"

namespace {

uint8_t* Window(uint64_t length, uint64_t bar0) {
    static const bool started = [] {
        ::setenv("TARVEX_SIM", TARVEX_DEMO_MACHINE, 1);
        ::setenv("TARVEX_SIM_STATE", "private", 1);
        return InitializeZynDrvX() == 1;
    }();
    if (!started) return nullptr;
    const MapRequest request{length, bar0};
    return MapPhysToLin(&request);
}

uint8_t* Kind1() {
    return Window(0x400000, 0xfd000000);
}
uint8_t* Kind2() {
    return Window(0x400, 0xfdfff000);
}

void EmulatedLoad(benchmark::State& state, uint8_t* window) {
    if (window == nullptr) return state.SkipWithError(ZynDrvXLastError());
    for (auto _ : state) benchmark::DoNotOptimize(MmioRead8(window + 4 * 3));
}

void EmulatedStore(benchmark::State& state, uint8_t* window) {
    if (window == nullptr) return state.SkipWithError(ZynDrvXLastError());
    uint8_t v = 0;
    for (auto _ : state) MmioWrite8(window + 4 * 0, v++);
}

void BM_EmulatedLoadKind1(benchmark::State& state) {
    EmulatedLoad(state, Kind1());
}
void BM_EmulatedStoreKind1(benchmark::State& state) {
    EmulatedStore(state, Kind1());
}
// Kind 2 also times the emulation at every access, for its timing check.
void BM_EmulatedLoadKind2(benchmark::State& state) {
    EmulatedLoad(state, Kind2());
}
void BM_EmulatedStoreKind2(benchmark::State& state) {
    EmulatedStore(state, Kind2());
}

// The kernel's fault round trip alone: an emulated access that does nothing.
void BM_EmptyEmulation(benchmark::State& state) {
    if (Kind1() == nullptr) return state.SkipWithError(ZynDrvXLastError());
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvexsim::Machine::Active()->TimeEmptyAccessNs());
}

void BM_PlainLoad(benchmark::State& state) {
    std::vector<uint8_t> memory(1024, 0x5a);
    for (auto _ : state) benchmark::DoNotOptimize(MmioRead8(memory.data() + 12));
}

void BM_PlainStore(benchmark::State& state) {
    std::vector<uint8_t> memory(1024);
    uint8_t v = 0;
    for (auto _ : state) MmioWrite8(memory.data(), v++);
    benchmark::DoNotOptimize(memory.data());
}

BENCHMARK(BM_EmulatedLoadKind1);
BENCHMARK(BM_EmulatedStoreKind1);
BENCHMARK(BM_EmulatedLoadKind2);
BENCHMARK(BM_EmulatedStoreKind2);
BENCHMARK(BM_EmptyEmulation);
BENCHMARK(BM_PlainLoad);
BENCHMARK(BM_PlainStore);

}  // namespace

BENCHMARK_MAIN();
