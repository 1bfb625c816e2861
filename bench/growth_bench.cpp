// SPDX-License-Identifier: MIT
// How the work of the card library grows with the size of the machine: the registry
// pass over many functions of one ID (one device key with an instance each), over a
// .reg file whose device key holds many instances, and the tools' walk over every
// record and every card of a large scan. Each reports the straight line that fits
// its times best (BigO, in time per N) and how far they stray from it (RMS): a few
// per cent for linear growth.
//
// The records are made in memory, as the scan would leave them, and the registry is
// served from memory, so that one process can time every size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "library_state.h"
#include "ortex_ext.h"
#include "reg_file.h"
#include "registry_generator.h"
#include "registry_os_services.h"
#include "registry_pass.h"
#include "tarvex_card.h"

using ortex::g_state;

namespace {

constexpr uint16_t kVendor = 0x8086;
constexpr uint16_t kDevice = 0x1237;
constexpr size_t kPerBus = 255;  // devfn 255 is never probed
constexpr int64_t kSmallest = 1 << 10;
constexpr int64_t kLargest = 1 << 14;
constexpr size_t kLargestList = 4 * kLargest;

// N records of one vendor and device ID on buses 1, 2, ..., 255 functions each, as
// the device list after a scan.
class Records {
  public:
    Records(size_t n, uint16_t vendor, uint16_t device) : buses_(n / kPerBus + 1) {
        for (size_t i = 0; i < buses_.size(); ++i) buses_[i].number = static_cast<uint8_t>(i + 1);
        for (size_t i = 0; i < n; ++i) {
            auto r = std::make_unique<DeviceRecord>();
            r->bus = &buses_[i / kPerBus];
            r->devfn = static_cast<uint32_t>(i % kPerBus);
            r->vendorId = vendor;
            r->deviceId = device;
            r->config = std::make_unique<uint8_t[]>(256);
            if (!records_.empty()) records_.back()->next = r.get();
            records_.push_back(std::move(r));
        }
        Use(n);
    }
    // The 9x entries paired with these records go with them.
    ~Records() {
        g_state.deviceList = {};
        g_state.pairedEntries.clear();
    }

    // The first n records as the device list.
    void Use(size_t n) {
        for (size_t i = 0; i + 1 < records_.size(); ++i)
            records_[i]->next = i + 1 < n ? records_[i + 1].get() : nullptr;
        g_state.deviceList = {records_.front().get(), records_[n - 1].get()};
    }

    // The registry Windows of `layout` keeps for these records.
    tarvexreg::Registry Registry(tarvexreg::RegistryLayout layout) const {
        std::vector<tarvexreg::RegistryDevice> devices;
        for (const auto& r : records_) {
            tarvexreg::RegistryDevice d;
            d.bus = r->bus->number;
            d.device = static_cast<uint8_t>(r->devfn / 8);
            d.function = static_cast<uint8_t>(r->devfn % 8);
            d.vendorId = r->vendorId;
            d.deviceId = r->deviceId;
            devices.push_back(d);
        }
        return tarvexreg::GenerateRegistry(devices, layout, "/nonexistent");
    }

    bool AllAnnotated() const {
        for (const auto& r : records_)
            if (r->inRegistry != 1) return false;
        return true;
    }

  private:
    std::vector<BusRecord> buses_;
    std::vector<std::unique_ptr<DeviceRecord>> records_;
};

// `tarvex list` on N functions of one ID: every record looks for its instance
// among the N of the one device key.
void BM_RegistryPassOneId(benchmark::State& state, tarvexreg::RegistryLayout layout,
                          int32_t osKind) {
    const auto n = static_cast<size_t>(state.range(0));
    Records records(n, kVendor, kDevice);
    const tarvexreg::Registry registry = records.Registry(layout);
    UseRegistry(&registry);
    g_state.osKind = osKind;
    for (auto _ : state) AnnotateFromRegistry();
    UseRegistry(nullptr);
    if (!records.AllAnnotated()) state.SkipWithError("a record was not found in the registry");
    state.SetComplexityN(state.range(0));
}

// A .reg file whose one device key holds N instances, read and passed over the
// record of the last.
void BM_RegFileInstances(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::string device =
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_8086&DEV_1237&SUBSYS_"
        "00000000&REV_00\\";
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (size_t i = 0; i < n; ++i) {
        char instance[96];
        std::snprintf(instance, sizeof instance,
                      "%zu]\n\"LocationInformation\"=\"PCI bus %zu, device %zu, function %zu\"\n",
                      i, i / kPerBus + 1, i % kPerBus / 8, i % kPerBus % 8);
        text += device + instance + device + std::to_string(i) + "\\Control]\n\n";
    }
    Records records(n, kVendor, kDevice);
    g_state.deviceList.head = g_state.deviceList.tail;  // the last record alone
    g_state.osKind = 3;
    for (auto _ : state) {
        tarvexreg::Registry registry;
        std::string error;
        if (!tarvexreg::ParseRegText(text, "growth.reg", registry, error))
            return state.SkipWithError(error.c_str());
        UseRegistry(&registry);
        AnnotateFromRegistry();
        UseRegistry(nullptr);
    }
    if (g_state.deviceList.head->inRegistry != 1) state.SkipWithError("the record was not found");
    state.SetComplexityN(state.range(0));
}

// `tarvex scan` and the reasons `tarvex list` gives for cards it could not open: every
// record, then every card, by index, as the tools read them.
void BM_ToolsReadEveryRecordAndCard(benchmark::State& state) {
    // One set of records for every size, so that a list is never made of records
    // freed and made again where an earlier one's were.
    static Records records(kLargestList, TARVEX_VENDOR_ID, TARVEX_DEVICE_KIND1);
    records.Use(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (int32_t i = 0; i < Ortex_ext_devcount(); ++i) {
            OrtexPciFunction f{};
            f.size = sizeof f;
            benchmark::DoNotOptimize(Ortex_ext_device(i, &f));
        }
        for (int32_t position = 0; position < Ortex_ext_cardcount(); ++position) {
            OrtexCardStatus card{};
            card.size = sizeof card;
            benchmark::DoNotOptimize(Ortex_ext_cardstatus(position, &card));
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(BM_RegistryPassOneId, Nt, tarvexreg::RegistryLayout::Nt6, 4)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_RegistryPassOneId, Win9x, tarvexreg::RegistryLayout::Win9x, 0)
    ->RangeMultiplier(2)
    ->Range(kSmallest, kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_RegFileInstances)
    ->RangeMultiplier(2)
    ->Range(kSmallest, 4 * kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ToolsReadEveryRecordAndCard)
    ->RangeMultiplier(2)
    ->Range(kSmallest, 4 * kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
