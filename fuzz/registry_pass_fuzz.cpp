// SPDX-License-Identifier: MIT
// The registry pass over arbitrary value names and data: the NT pass on two records
// whose device key holds instances made of the input, and the Windows 9x pass on
// enumeration entries made of it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "library_state.h"
#include "registry.h"
#include "registry_os_services.h"
#include "registry_pass.h"
#include "tarvex_card.h"

using ortex::g_state;

namespace {

using tarvexreg::Registry;
using tarvexreg::RegistryKey;

// Joins pairs of input bytes, low byte first, into at most `most` UTF-16 units: 41 00 gives u"A".
// An odd last byte is dropped. Nulls, backslashes and lone surrogates can come out, so names need
// not be well formed.
std::u16string Text(FuzzedDataProvider& in, size_t most) {
    const std::string bytes = in.ConsumeRandomLengthString(2 * most);
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                             static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
}

// Values with names from a few that the pass looks for and arbitrary ones.
void AddValues(FuzzedDataProvider& in, RegistryKey& key) {
    static const char16_t* const kNames[] = {u"LocationInformation", u"DeviceDesc", u"ClassGUID",
                                             u"HardWareKey"};
    const int count = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        tarvexreg::RegistryValue v;
        v.name = in.ConsumeBool() ? std::u16string(kNames[in.ConsumeIntegralInRange(0, 3)])
                                  : Text(in, 300);
        // 0 to 11 spans the registry's value types from REG_NONE to REG_QWORD. The data is drawn
        // independently, so a string type can carry an odd length or no terminator.
        v.type = in.ConsumeIntegralInRange<uint32_t>(0, 11);
        const std::string data = in.ConsumeRandomLengthString(600);
        v.data.assign(data.begin(), data.end());
        key.SetValue(std::move(v));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static BusRecord bus;
    static DeviceRecord records[2];
    for (int i = 0; i < 2; ++i) {
        // The records are static and outlive a run, so each is reset before use; what one input
        // left behind must not change how the next behaves.
        records[i] = DeviceRecord{};
        records[i].bus = &bus;
        records[i].vendorId = TARVEX_VENDOR_ID;
        records[i].deviceId = TARVEX_DEVICE_KIND1;
        // Gives 0 and 8: in PCI's devfn coding, function 0 of devices 0 and 1.
        records[i].devfn = static_cast<uint32_t>(i * 8);
        records[i].config.reset(new uint8_t[256]{});
    }
    records[0].next = &records[1];
    bus.number = 1;
    g_state.deviceList = {&records[0], &records[1]};

    Registry registry;
    // Both records have the same IDs, so the instances under this one key are there for the two of
    // them. The subsystem and revision in its name are zero, like the records' zeroed
    // configuration space.
    RegistryKey& device = Registry::Create(
        *registry.Root(TARVEX_HKEY_LOCAL_MACHINE),
        u"SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_534E&DEV_0101&SUBSYS_00000000&REV_00");
    const int instances = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < instances; ++i) {
        RegistryKey& instance = device.Child(Text(in, 20));
        if (in.ConsumeBool()) instance.Child(u"Control");
        AddValues(in, instance);
    }
    RegistryKey& list =
        Registry::Create(*registry.Root(TARVEX_HKEY_DYN_DATA), u"Config Manager\\Enum");
    const int entries = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < entries; ++i) AddValues(in, list.Child(Text(in, 20)));
    // Create takes a path, so backslashes in the text can make nested keys below Enum.
    Registry::Create(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), u"Enum\\" + Text(in, 40));

    UseRegistry(&registry);
    // The NT pass runs with kind 3 or 4 as the input chooses; the Windows 9x pass below runs with
    // 0, on the same registry and records.
    g_state.osKind = in.ConsumeBool() ? 3 : 4;
    AnnotateNt(records[0]);
    AnnotateNt(records[1]);
    g_state.osKind = 0;
    AnnotateWin9x();
    // The registry is local to this call, so the pointer to it must be dropped before returning.
    UseRegistry(nullptr);
    g_state.deviceList = {};
    g_state.pairedEntries.clear();  // they went with the records
    return 0;
}
