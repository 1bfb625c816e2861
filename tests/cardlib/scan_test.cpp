// SPDX-License-Identifier: MIT
// The bus scan over fake trees: which functions are listed, in which order, with
// which fields, and how bridges are followed. Each case runs in a process of its
// own (the tree is built once per process).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "discovery.h"
#include "library_state.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "pci_config.h"
#include "pci_config_space.h"
#include "support/fake_sysfs.h"
#include "zyndrvx.h"

using ortex::g_state;

namespace {

// Gives a record the bus:device.function form in which the trees are built. devfn holds the device
// in its upper five bits and the function in the lower three, so 254 on bus 0 becomes 00:1f.6. The
// record's bus pointer must not be null.
std::string Address(const DeviceRecord& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x:%02x.%x", d.bus->number, d.devfn / 8, d.devfn % 8);
    return text;
}

// Follows the global list through next from its head, so the result keeps the order in which the
// scan filed the records, and a function filed twice shows up twice. An empty list gives an empty
// vector.
std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (const DeviceRecord* d = g_state.deviceList.head; d != nullptr; d = d->next)
        out.push_back(Address(*d));
    return out;
}

// Returns the list's own record, not a copy, so a test may compare its address with a pointer held
// elsewhere, such as a bus's bridge. A missing address throws, which spares the callers a null
// check.
const DeviceRecord& Record(const std::string& address) {
    for (const DeviceRecord* d = g_state.deviceList.head; d != nullptr; d = d->next)
        if (Address(*d) == address) return *d;
    throw std::runtime_error("no record " + address);
}

// Searches depth first through firstChild and the children's nextSibling chain, and returns null
// if the number is not found. The siblings of the starting bus itself are not visited, so with the
// default start this covers bus 0's tree alone; other root buses have to be reached through
// rootBus.nextSibling.
const BusRecord* Bus(uint8_t number, const BusRecord& from = g_state.rootBus) {
    if (from.number == number) return &from;
    for (const BusRecord* c = from.firstChild; c != nullptr; c = c->nextSibling)
        if (const BusRecord* found = Bus(number, *c)) return found;
    return nullptr;
}

// Adds a PCI-to-PCI bridge whose class (0604) and header type (1) agree, as the scan requires
// before it files one. Passing 0 for all three bus numbers makes a bridge that firmware has not
// numbered.
void Bridge(fake::FakeSysfs& sys, const std::string& address, uint8_t primary, uint8_t secondary,
            uint8_t subordinate) {
    sys.Add(address)
        .Ids(0x8086, 0x244e)
        .Class(0x060400)
        .Header(1)
        .Buses(primary, secondary, subordinate);
}

// Adds a plain endpoint that serves as a marker: whether and where its address is listed shows if
// and when its bus was scanned.
void Device(fake::FakeSysfs& sys, const std::string& address) {
    sys.Add(address).Ids(0x10ec, 0x8168).Class(0x020000);
}

// One tree and what the scan must make of it. build runs before the discovery; check runs after
// the listing has been compared and gets the same tree, so it can hold records against the files
// they came from.
struct ScanCase {
    const char* name;
    std::function<void(fake::FakeSysfs&)> build;
    std::vector<std::string> listed;              // scan order
    std::function<void(fake::FakeSysfs&)> check;  // further checks, may be empty
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ListsTheTree) {
    // Discovery does not run again in a process that has already scanned, so a second case here
    // would be compared with the first case's records.
    ASSERT_EQ(g_state.deviceList.head, nullptr)
        << "each case needs a process of its own (ctest runs it so)";
    const ScanCase& c = GetParam();
    fake::FakeSysfs sys;
    c.build(sys);
    // The tree has to be complete and in use before the discovery below, which keeps what it finds
    // the first time.
    sys.Use();
    PrepareDiscovery();
    EXPECT_EQ(Listed(), c.listed);
    // An empty std::function tests false; calling one would throw std::bad_function_call.
    if (c.check) c.check(sys);
}

const ScanCase kCases[] = {
    {"MultiFunctionRule",
     [](fake::FakeSysfs& sys) {
         sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);  // single function
         Device(sys, "00:00.1");                                  // so never probed
         // Header 0x80 is type 0 with the multi-function bit set. Function 1 is absent here, and
         // the probe still goes on to function 2.
         sys.Add("00:01.0").Ids(0x8086, 0x7000).Class(0x060100).Header(0x80);
         Device(sys, "00:01.2");
         sys.Add("00:02.0").Fill(0xFF);  // nothing there: header 0xFF has bit 7 set,
         Device(sys, "00:02.3");         // so functions 1-7 are probed
     },
     {"00:00.0", "00:01.0", "00:01.2", "00:02.3"},
     {}},

    {"HeaderAndClassMustAgree",
     [](fake::FakeSysfs& sys) {
         // A function is filed only if its class and header type fit together: 0604 with type 1,
         // 0607 with type 2, other classes with type 0. A mismatch drops the function from the
         // list altogether, so of these six only devices 3 and 5 remain.
         sys.Add("00:00.0").Ids(0x8086, 1).Class(0x060400).Header(0);  // bridge class, type 0
         sys.Add("00:01.0").Ids(0x8086, 2).Class(0x030000).Header(1);  // type 1, no bridge
         sys.Add("00:02.0").Ids(0x8086, 3).Class(0x060000).Header(2);  // type 2, no CardBus
         sys.Add("00:03.0").Ids(0x8086, 4).Class(0x060700).Header(2);  // CardBus bridge
         sys.Add("00:04.0").Ids(0x8086, 5).Class(0x020000).Header(3);  // unknown type
         sys.Add("00:05.0").Ids(0x8086, 6).Class(0x020000).Header(0);
     },
     {"00:03.0", "00:05.0"},
     {}},

    {"AbsentIdsAreSkipped",
     [](fake::FakeSysfs& sys) {
         // The first dword holds the vendor ID in its low half and the device ID in its high half.
         // All zeros, all ones and both mixtures of the two count as no function, and such a gap
         // at function 0 does not end the scan of the bus: device 4 is still found.
         sys.Add("00:00.0").Dword(0x00, 0x00000000);
         sys.Add("00:01.0").Dword(0x00, 0x0000FFFF);
         sys.Add("00:02.0").Dword(0x00, 0xFFFF0000);
         sys.Add("00:03.0").Dword(0x00, 0xFFFFFFFF);
         Device(sys, "00:04.0");
     },
     {"00:04.0"},
     {}},

    {"RecordFields",
     [](fake::FakeSysfs& sys) {
         // The multi-function bit in header 0x80 is what gets functions 1 and 2 below probed at
         // all. Command 0x0006 sets memory decoding (bit 1) and bus mastering (bit 2).
         sys.Add("00:00.0")
             .Ids(0x534e, 0x0101)
             .Class(0x118000)
             .Revision(0x10)
             .Header(0x80)
             .Command(0x0006)
             .Subsystem(0x534e, 0x0002)
             .Interrupt(1, 11)
             .Dword(0x10, 0xfe000000)
             .Dword(0x30, 0xfebc0000)
             .Dword(0xF0, 0xDEADBEEF);
         sys.Add("00:00.1").Ids(0x534e, 0x494f).Interrupt(0, 5).Dword(0x30, 0xFFFFFFFF);
         // A type 1 header has its ROM register at 0x38, whereas type 0 has it at 0x30, so the
         // scan has to pick the offset by header type.
         sys.Add("00:00.2").Ids(0x8086, 0x244e).Class(0x060400).Header(1).Dword(0x38, 0xfea00000);
     },
     {"00:00.0", "00:00.1", "00:00.2"},
     [](fake::FakeSysfs& sys) {
         const DeviceRecord& d = Record("00:00.0");
         EXPECT_EQ(d.vendorId, 0x534e);
         EXPECT_EQ(d.deviceId, 0x0101);
         EXPECT_EQ(d.subVendorId, 0x534e);
         EXPECT_EQ(d.subSystemId, 0x0002);
         EXPECT_EQ(d.classCode, 0x118000u);
         // The header type is kept as read, with the multi-function bit; a caller that wants the
         // bare type has to mask off bit 7.
         EXPECT_EQ(d.headerType, 0x80u);
         EXPECT_EQ(d.flags, 1u) << "bus mastering";
         EXPECT_EQ(d.irqLine, 11u);
         EXPECT_EQ(d.bar[0], 0xfe000000u);
         EXPECT_EQ(d.romBase, 0xfebc0000u);
         const std::vector<uint8_t> file = sys.File("00:00.0", "config");
         ASSERT_EQ(file.size(), 256u);
         EXPECT_EQ(std::vector<uint8_t>(d.config.get(), d.config.get() + 256), file);
         // configWords is indexed by dword, not by byte: offset 0xF0 is word 60.
         EXPECT_EQ(d.configWords[0xF0 / 4], 0xDEADBEEFu);
         EXPECT_EQ(d.inRegistry, 0);
         EXPECT_EQ(d.description[0], '\0');

         const DeviceRecord& noPin = Record("00:00.1");
         EXPECT_EQ(noPin.irqLine, 0u) << "no interrupt pin, no line";
         EXPECT_EQ(noPin.romBase, 0u) << "a ROM register of all ones";
         EXPECT_EQ(noPin.flags, 0u);
         EXPECT_EQ(Record("00:00.2").romBase, 0xfea00000u) << "a bridge's ROM sits at 0x38";
     }},

    {"BarsAsRead",
     [](fake::FakeSysfs& sys) {
         // The upper half 0x40 puts this BAR at 0x4000000000, which a 32-bit bar entry cannot
         // hold, so both of its entries are recorded as 0.
         sys.Add("00:00.0")
             .Ids(0x8086, 1)
             .Dword(0x10, 0x0000000C)  // 64-bit memory BAR above 4 GiB
             .Dword(0x14, 0x00000040)
             .Dword(0x18, 0xfd00000c)  // 64-bit memory BAR below 4 GiB
             .Dword(0x1C, 0x00000000)
             .Dword(0x20, 0xFFFFFFFF)   // reads all ones
             .Dword(0x24, 0x0000e001);  // I/O
         // A type 1 header has room for two BARs only, and one 64-bit BAR takes both. The upper
         // half 1 puts it at 0x1fe000000, above 4 GiB, so both entries become 0 as they do for a
         // type 0 function.
         sys.Add("00:01.0")
             .Ids(0x8086, 2)
             .Class(0x060400)
             .Header(1)
             .Dword(0x10, 0xfe000004)
             .Dword(0x14, 0x00000001);
         // The dword at 0x18 holds the primary, secondary and subordinate bus numbers; zero leaves
         // the bridge unnumbered.
         sys.Add("00:01.0").Dword(0x18, 0);  // unnumbered, so bus 1 is scanned and empty
     },
     {"00:00.0", "00:01.0"},
     [](fake::FakeSysfs&) {
         const DeviceRecord& d = Record("00:00.0");
         // Entries keep their low flag bits, so the I/O BAR stays 0x0000e001. The register that
         // reads all ones is recorded as 0.
         const uint32_t bars[6] = {0, 0, 0xfd00000c, 0, 0, 0x0000e001};
         for (int k = 0; k < 6; ++k) EXPECT_EQ(d.bar[k], bars[k]) << "BAR" << k;
         const DeviceRecord& bridge = Record("00:01.0");
         EXPECT_EQ(bridge.bar[0], 0u) << "a bridge's 64-bit BAR0 above 4 GiB";
         EXPECT_EQ(bridge.bar[1], 0u);
     }},

    {"UnnumberedBridgesAreScannedUnderTheNextFreeNumber",
     [](fake::FakeSysfs& sys) {
         sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
         // Bus 0 is read to its end before a bridge is followed, which is why 00:02.0 is listed
         // ahead of 01:00.0. The first bridge is then given bus 1, and the bridge found there bus
         // 2.
         Bridge(sys, "00:01.0", 0, 0, 0);
         Bridge(sys, "01:00.0", 0, 0, 0);
         Device(sys, "02:00.0");
         Device(sys, "00:02.0");
     },
     {"00:00.0", "00:01.0", "00:02.0", "01:00.0", "02:00.0"},
     [](fake::FakeSysfs& sys) {
         const BusRecord* one = Bus(1);
         const BusRecord* two = Bus(2);
         ASSERT_NE(one, nullptr);
         ASSERT_NE(two, nullptr);
         // Compares pointers: the bus must refer to the very record in the device list.
         EXPECT_EQ(one->bridge, &Record("00:01.0"));
         EXPECT_EQ(one->primary, 0);
         // The subordinate number grows to the highest bus found below, so bus 2 raises it on bus
         // 1 and on the root bus too.
         EXPECT_EQ(one->subordinate, 2);
         EXPECT_EQ(two->parent, one);
         EXPECT_EQ(two->subordinate, 2);
         EXPECT_EQ(g_state.rootBus.subordinate, 2);
         const std::vector<uint8_t> config = sys.File("00:01.0", "config");
         // These three bytes are the bridge's bus numbers. They are still 0 after the scan, so the
         // numbers handed out exist in the library's records alone.
         EXPECT_EQ(config[0x18] | config[0x19] | config[0x1A], 0) << "the bridge is not written";
     }},

    {"FirmwareNumberedBridgesDepthFirst",
     [](fake::FakeSysfs& sys) {
         sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
         // The buses behind this bridge are finished, bus 6 included, before the second bridge is
         // followed to bus 2, although 2 is the lower number. Within bus 5, device 1 still comes
         // before bus 6, as a bus is listed whole before its bridges are entered.
         Bridge(sys, "00:01.0", 0, 5, 6);
         Bridge(sys, "00:02.0", 0, 2, 2);
         Bridge(sys, "05:00.0", 5, 6, 6);
         Device(sys, "05:01.0");
         Device(sys, "06:00.0");
         Device(sys, "02:00.0");
     },
     {"00:00.0", "00:01.0", "00:02.0", "05:00.0", "05:01.0", "06:00.0", "02:00.0"},
     [](fake::FakeSysfs&) {
         // The newest child comes first in the chain.
         ASSERT_NE(g_state.rootBus.firstChild, nullptr);
         EXPECT_EQ(g_state.rootBus.firstChild->number, 2);
         ASSERT_NE(g_state.rootBus.firstChild->nextSibling, nullptr);
         EXPECT_EQ(g_state.rootBus.firstChild->nextSibling->number, 5);
         const BusRecord* five = Bus(5);
         ASSERT_NE(five, nullptr);
         EXPECT_EQ(five->primary, 0);
         EXPECT_EQ(five->secondary, 5);
         EXPECT_EQ(five->subordinate, 6);
         // highest: 1 and 2 are handed out for the two bridges, 6 comes back from
         // bus 5's subtree, and the second bridge then takes 7.
         EXPECT_EQ(g_state.rootBus.subordinate, 7);
     }},

    {"OtherRootBusesFollowBus0sTreeInBusOrder",
     [](fake::FakeSysfs& sys) {
         // The roots are added as 00, 80, 40, so the order expected below cannot come from the
         // order of creation.
         sys.Root(0x00);
         sys.Root(0x80);
         sys.Root(0x40);
         sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
         Bridge(sys, "00:01.0", 0, 1, 1);
         Device(sys, "01:00.0");
         Device(sys, "80:00.0");
         Bridge(sys, "40:00.0", 0x40, 0x41, 0x41);
         Device(sys, "41:01.0");
         Device(sys, "40:02.0");
     },
     {"00:00.0", "00:01.0", "01:00.0", "40:00.0", "40:02.0", "41:01.0", "80:00.0"},
     [](fake::FakeSysfs&) {
         // Further root buses hang off bus 0's record as siblings without a parent, which is why
         // this check walks nextSibling instead of calling Bus().
         const BusRecord* forty = g_state.rootBus.nextSibling;
         ASSERT_NE(forty, nullptr);
         EXPECT_EQ(forty->number, 0x40);
         EXPECT_EQ(forty->parent, nullptr);
         EXPECT_EQ(forty->subordinate, 0x41);
         ASSERT_NE(forty->firstChild, nullptr);
         EXPECT_EQ(forty->firstChild->number, 0x41);
         ASSERT_NE(forty->nextSibling, nullptr);
         EXPECT_EQ(forty->nextSibling->number, 0x80);
         EXPECT_EQ(forty->nextSibling->nextSibling, nullptr);
     }},

    {"ARootBusReachedFromBus0IsNotScannedTwice",
     [](fake::FakeSysfs& sys) {
         // Bus 1 is both announced as a root and found behind the bridge. Bus 0's tree is scanned
         // first, so by the time the roots are gone through it is already done and gets no record
         // as a root.
         sys.Root(0x00);
         sys.Root(0x01);
         Bridge(sys, "00:01.0", 0, 1, 1);
         Device(sys, "01:00.0");
     },
     {"00:01.0", "01:00.0"},
     [](fake::FakeSysfs&) { EXPECT_EQ(g_state.rootBus.nextSibling, nullptr); }},

    {"Devfn255IsNeverProbed",
     [](fake::FakeSysfs& sys) {
         // Device 1f is multi-function and its function 6 (devfn 254) is found, so function 7 is
         // missing from the list purely because probing ends before devfn 255.
         sys.Add("00:1f.0").Ids(0x8086, 0x2918).Class(0x060100).Header(0x80);
         Device(sys, "00:1f.6");
         Device(sys, "00:1f.7");
     },
     {"00:1f.0", "00:1f.6"},
     {}},

    {"SkippedBridgesAreNotFollowed",
     [](fake::FakeSysfs& sys) {
         // Both bridges have the class, header and bus numbers of one that is followed, and there
         // are devices behind them. They differ from Bridge()'s in their IDs: they are listed
         // themselves, but the buses behind them get no record.
         sys.Add("00:01.0").Ids(0x8086, 0x84CB).Class(0x060400).Header(1).Buses(0, 1, 1);
         sys.Add("00:02.0").Ids(0x1166, 0x0008).Class(0x060400).Header(1).Buses(0, 2, 2);
         Device(sys, "01:00.0");
         Device(sys, "02:00.0");
     },
     {"00:01.0", "00:02.0"},
     [](fake::FakeSysfs&) { EXPECT_EQ(g_state.rootBus.firstChild, nullptr); }},

    {"BridgeLoopsEndAndListEachFunctionOnce",
     [](fake::FakeSysfs& sys) {
         // The listing is compared whole, so a bus entered twice would fail the case by its
         // repeated functions even if the scan came to an end.
         Bridge(sys, "00:01.0", 0, 1, 1);
         Bridge(sys, "00:02.0", 0, 1, 1);  // a second way to bus 1
         Bridge(sys, "01:00.0", 1, 0, 0);  // back to bus 0
         Bridge(sys, "01:01.0", 1, 1, 1);  // to its own bus
         Device(sys, "01:02.0");
     },
     {"00:01.0", "00:02.0", "01:00.0", "01:01.0", "01:02.0"},
     {}},

    {"BridgeNumbersOfAllOnesEnd",
     [](fake::FakeSysfs& sys) {
         // Every bridge on bus 255 leads to bus 255 again.
         Bridge(sys, "00:01.0", 0, 0xFF, 0xFF);
         Bridge(sys, "ff:00.0", 0xFF, 0xFF, 0xFF);
         // The number after 255 would wrap to 0 in eight bits; the expected list shows that bus 0
         // is not gone through again.
         Bridge(sys, "ff:01.0", 0, 0, 0);  // unnumbered: the next number is past 255
     },
     {"00:01.0", "ff:00.0", "ff:01.0"},
     {}},

    {"OnlyTheFirst64BytesReadable",
     [](fake::FakeSysfs& sys) {
         // Linux lets an ordinary user read just the first 64 bytes of a function's configuration
         // space. Those hold every header field, so the record is still filed.
         sys.Add("00:03.0")
             .Ids(0x1af4, 0x1041)
             .Class(0x020000)
             .Revision(1)
             .Dword(0x10, 0xfe001000)
             .ConfigSize(64);
     },
     {"00:03.0"},
     [](fake::FakeSysfs&) {
         const DeviceRecord& d = Record("00:03.0");
         EXPECT_EQ(d.classCode, 0x020000u);
         EXPECT_EQ(d.bar[0], 0xfe001000u);
         EXPECT_EQ(d.config[0x08], 1);
         // The record still offers 256 bytes, and those that could not be read must be zero, not
         // left undefined.
         for (size_t offset = 0x40; offset < 256; ++offset)
             ASSERT_EQ(d.config[offset], 0) << offset;
     }},
};

// The case's name becomes part of the test's name, by which a single case can be picked for its
// own process. GoogleTest takes letters, digits and underscores there, and each name once.
INSTANTIATE_TEST_SUITE_P(FakeTree, Scan, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// How far into configuration space each way of running the discovery reads: an
// open's discovery all 256 bytes, a scan of the headers the first 64 alone.
struct DepthCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*discover)();
    bool pastTheHeader;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadDepth : public ::testing::TestWithParam<DepthCase> {};

// Runs one of the library's entry points in place of PrepareDiscovery and checks that the header
// fields do not depend on the read depth, while the bytes from 0x40 on do.
TEST_P(ReadDepth, RecordsTheSameFieldsFromAsMuchAsItReads) {
    ASSERT_EQ(g_state.deviceList.head, nullptr)
        << "each case needs a process of its own (ctest runs it so)";
    fake::FakeSysfs sys;
    sys.Add("00:00.0")
        .Ids(0x534e, 0x0101)
        .Class(0x118000)
        .Revision(0x10)
        .Command(0x0006)
        .Subsystem(0x534e, 0x0002)
        .Interrupt(1, 11)
        .Dword(0x10, 0xfe000000)
        .Dword(0x30, 0xfebc0000)
        .Dword(0x40, 0x12345678)
        .Dword(0xFC, 0xDEADBEEF);
    // A file that holds the header alone: a read past it fails, and says so.
    sys.Add("00:01.0").Ids(0x8086, 0x244e).Class(0x060400).Header(1).ConfigSize(64);
    sys.Use();
    GetParam().discover();
    ASSERT_EQ(Listed(), (std::vector<std::string>{"00:00.0", "00:01.0"}));

    const DeviceRecord& d = Record("00:00.0");
    EXPECT_EQ(d.vendorId, 0x534e);
    EXPECT_EQ(d.deviceId, 0x0101);
    EXPECT_EQ(d.subVendorId, 0x534e);
    EXPECT_EQ(d.subSystemId, 0x0002);
    EXPECT_EQ(d.classCode, 0x118000u);
    EXPECT_EQ(d.flags, 1u);
    EXPECT_EQ(d.irqLine, 11u);
    EXPECT_EQ(d.bar[0], 0xfe000000u);
    EXPECT_EQ(d.romBase, 0xfebc0000u);
    const std::vector<uint8_t> file = sys.File("00:00.0", "config");
    // For a header scan the expected bytes are the file's header followed by zeros up to the full
    // size; a deep read must match the whole file instead.
    std::vector<uint8_t> expected(file.begin(), file.begin() + PCICFG_HEADER_SIZE);
    expected.resize(PCICFG_SPACE_SIZE, 0);
    if (GetParam().pastTheHeader) expected = file;
    EXPECT_EQ(std::vector<uint8_t>(d.config.get(), d.config.get() + PCICFG_SPACE_SIZE), expected);
    EXPECT_EQ(d.configWords[0x40 / 4], GetParam().pastTheHeader ? 0x12345678u : 0u);
    EXPECT_EQ(d.configWords[0xFC / 4], GetParam().pastTheHeader ? 0xDEADBEEFu : 0u);
    EXPECT_EQ(Record("00:01.0").classCode, 0x060400u);

    // A deep read tries offset 0x40 of the 64-byte file and leaves this message behind; a header
    // scan must not even try. In both cases the bridge's record is filed with its class.
    const bool readPastTheShortFile =
        ReadFailure().find("offset 0x40 is beyond the end of " + sys.DevicesDir() +
                           "/0000:00:01.0/config") != std::string::npos;
    EXPECT_EQ(readPastTheShortFile, GetParam().pastTheHeader) << ReadFailure();
}

// Two entry points read deep and one reads the header alone. Their return values are dropped, as
// the records are what is compared.
INSTANTIATE_TEST_SUITE_P(Discovery, ReadDepth,
                         ::testing::Values(DepthCase{"Open", [] { Ortex_open2(); }, true},
                                           DepthCase{"ToolScan", [] { Ortex_ext_scan(); }, true},
                                           DepthCase{"HeaderScan", [] { Ortex_ext_scanheaders(); },
                                                     false}),
                         [](const auto& param) { return std::string(param.param.name); });

// An empty result counts as a finished scan: TreeBuilt() holds although the list has no head, so a
// list without records must not be taken to mean that no scan has run.
TEST(ScanWithoutDriver, FindsNothingAndIsNotRepeated) {
    ::setenv("ZYNDRVX_ROOT", "/nonexistent-tarvex-root", 1);
    PrepareDiscovery();
    EXPECT_EQ(g_state.deviceList.head, nullptr);
    EXPECT_TRUE(TreeBuilt());

    // This tree has a function that a fresh scan would list, so the list staying empty shows that
    // the second call did not scan.
    fake::FakeSysfs sys;
    Device(sys, "00:00.0");
    sys.Use();
    PrepareDiscovery();
    EXPECT_EQ(g_state.deviceList.head, nullptr) << "the scan runs once per process";
    EXPECT_EQ(g_state.osKind, 4) << "the OS kind is set on every call";
}

}  // namespace
