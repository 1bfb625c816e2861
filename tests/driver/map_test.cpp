// SPDX-License-Identifier: MIT
// Register windows mapped from the resourceN files of a fake tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/fake_sysfs.h"
#include "zyndrvx.h"

namespace {

// Drives MapPhysToLin against a fake sysfs tree and checks both outcomes: a byte stored through
// the returned pointer shows up in the right resourceN file, or the call returns null and
// ZynDrvXLastError gives the reason. Each test keeps one order: describe the PCI functions with
// Add, call Use, start the driver with InitializeZynDrvX, then map. The tables vary the requested
// window, the ownership of its BAR or the bridges above the card, and compare a part of the
// message. No tree is shared, since each test builds its own.
class Map : public ::testing::Test {
  protected:
    // The layout serves the cases below. BAR0 of 01:00.0 ends at 0xfe3fffff and BAR1 starts at
    // 0xfe400000, so one window can touch both, while the BAR of 02:00.0 starts 0x400 bytes into a
    // 4 KiB page. Moving an address here changes the expected messages.
    void SetUp() override {
        sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
        sys.Add("01:00.0")
            .Ids(0x534e, 0x0101)
            .MemBar(0, 0xfe000000, 0x400000)
            .MemBar(1, 0xfe400000, 0x1000)
            .IoBar(2, 0xc000, 0x100);
        sys.Add("02:00.0").Ids(0x534e, 0x494f).MemBar(0, 0xfebf1400, 0x400);
        sys.Use();
        // A fatal failure in SetUp makes googletest skip the test body, so nothing is mapped after
        // a failed start.
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    }

    uint8_t* MapWindow(uint64_t length, uint64_t phys) {
        // The length comes first in MapRequest and the physical address second; both are 64-bit,
        // so swapping them would still compile.
        const MapRequest request{length, phys};
        return MapPhysToLin(&request);
    }

    uint8_t FileByte(const std::string& address, size_t offset) {
        const std::vector<uint8_t> bytes = sys.File(address, "resource0");
        // An offset past the end reads as 0, so a short file fails a test that expects a stored
        // non-zero byte instead of indexing out of bounds.
        return offset < bytes.size() ? bytes[offset] : 0;
    }

    fake::FakeSysfs sys;
};

TEST_F(Map, StoreThroughTheWindowLandsAtFourTimesTheRegister) {
    uint8_t* base = MapWindow(0x400000, 0xfe000000);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    // Register n is at byte 4 * n, so register 5 is byte 20 of the file and register 255 is byte
    // 1020.
    base[4 * 5] = 0x5a;
    base[4 * 255] = 0xc0;
    EXPECT_EQ(FileByte("01:00.0", 20), 0x5a);
    EXPECT_EQ(FileByte("01:00.0", 1020), 0xc0);
    EXPECT_EQ(FileByte("01:00.0", 21), 0x00) << "neighbouring bytes are not touched";
}

TEST_F(Map, BarAtAPageOffsetIsMappedFromItsPage) {
    // A mapping has to start on a page boundary, here 0xfebf1000, so the returned pointer must be
    // moved 0x400 bytes into it. Register 3 is then byte 0x400 + 12 of the file; without that step
    // the store would land at byte 12.
    uint8_t* base = MapWindow(0x400, 0xfebf1400);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    base[4 * 3] = 0x77;
    EXPECT_EQ(FileByte("02:00.0", 0x400 + 12), 0x77);
}

TEST_F(Map, WindowInsideABarAndRepeatedRequestsShareOneMapping) {
    uint8_t* whole = MapWindow(0x400000, 0xfe000000);
    ASSERT_NE(whole, nullptr) << ZynDrvXLastError();
    EXPECT_EQ(MapWindow(0x400000, 0xfe000000), whole);
    // A smaller window gets a pointer into the existing mapping: 0xfe000800 is 0x800 past the
    // start of the BAR, and so is the pointer.
    EXPECT_EQ(MapWindow(0x400, 0xfe000800), whole + 0x800);
}

TEST_F(Map, MappingsOutliveRemoveAndShutdown) {
    uint8_t* base = MapWindow(0x400, 0xfebf1400);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    // The pointer is used after both calls, so neither may unmap the window; if one did, the store
    // below would fault. The last check also needs the mapping to be found again at the same
    // address.
    RemoveZynDrvXDriver();
    ShutdownZynDrvX();
    base[4 * 6] = 0x42;
    EXPECT_EQ(FileByte("02:00.0", 0x400 + 24), 0x42);
    EXPECT_EQ(MapWindow(0x400, 0xfebf1400), base) << "mapped again without a new start";
}

struct Refusal {
    const char* name;
    uint64_t length;
    uint64_t phys;
    // Only a part of the message, so the text around it can change without breaking the case.
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

// The parameter interface is added to Map because TestWithParam would bring in a second
// ::testing::Test base.
class MapRefusals : public Map, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MapRefusals, RefusedWithReason) {
    const Refusal& r = GetParam();
    EXPECT_EQ(MapWindow(r.length, r.phys), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(r.message), std::string::npos)
        << ZynDrvXLastError();
}

// The windows sit right at the edges. 0x800 bytes from 0xfebf1400 reach 0xfebf1bff, past the BAR's
// last byte 0xfebf17ff. 0x1000 bytes from 0xfe3ff800 reach 0xfe4007ff, which is in BAR1. 0x10
// bytes from 0xfffffffffffffff8 wrap round to 8, so an end computed without an overflow check
// would look smaller than the start.
INSTANTIATE_TEST_SUITE_P(
    Sysfs, MapRefusals,
    ::testing::Values(Refusal{"OutsideAnyBar", 0x400, 0xd0000000,
                              "window 0xd0000000-0xd00003ff is not inside any memory BAR"},
                      Refusal{"PastTheEndOfItsBar", 0x800, 0xfebf1400,
                              "runs past the end of BAR0 of 0000:02:00.0 (0xfebf1400-0xfebf17ff)"},
                      Refusal{"SpanningTwoBars", 0x1000, 0xfe3ff800,
                              "spans BAR0 of 0000:01:00.0 and BAR1 of 0000:01:00.0"},
                      Refusal{"ZeroLength", 0, 0xfe000000, "zero-length window at 0xfe000000"},
                      Refusal{"IoBar", 0x10, 0xc000, "is in I/O BAR2 of 0000:01:00.0"},
                      Refusal{"WrapsTheAddressSpace", 0x10, 0xfffffffffffffff8,
                              "runs past the end of the address space"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Map, BarWithoutAResourceFileNamesTheFile) {
    // Add with a known address hands back the existing function, here for its directory. The file
    // goes away after SetUp has started the driver, so the failure belongs to the mapping call and
    // not to the start.
    ASSERT_EQ(::unlink((sys.Add("01:00.0").Dir() + "/resource1").c_str()), 0);
    EXPECT_EQ(MapWindow(0x100, 0xfe400000), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find("01:00.0/resource1 does not exist"),
              std::string::npos)
        << ZynDrvXLastError();
}

}  // namespace

// Trees where the window's BAR is not the caller's to map: one function each.
struct OwnershipCase {
    const char* name;
    // Runs before Use on a tree that already holds 00:03.0 with a 4 KiB BAR0 at 0xf0000000.
    std::function<void(fake::FakeSysfs&)> build;
    const char* message;
};

void PrintTo(const OwnershipCase& c, std::ostream* os) {
    *os << c.name;
}

class MapOwnership : public ::testing::TestWithParam<OwnershipCase> {};

// Puts a FIFO in place of a regular file. Opening a FIFO for reading normally blocks until a
// writer comes, so code that opened it blindly would hang the test. The function returns void
// because the ASSERT macros need that.
void Fifo(fake::FakeSysfs& sys, const std::string& address, const std::string& file) {
    const std::string path = sys.Add(address).Dir() + "/" + file;
    // The old file has to go first, as mkfifo fails on a path that exists.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

TEST_P(MapOwnership, RefusedWithReasonAndNothingTouched) {
    fake::FakeSysfs sys;
    sys.Add("00:03.0").Ids(0x8086, 0x10d3).Class(0x020000).MemBar(0, 0xf0000000, 0x1000);
    // The case changes the tree before Use and the start, so the driver meets it already altered.
    GetParam().build(sys);
    sys.Use();
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    const MapRequest request{0x400, 0xf0000000};
    EXPECT_EQ(MapPhysToLin(&request), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(GetParam().message), std::string::npos)
        << ZynDrvXLastError();
}

// Offset 0x10 in configuration space is the BAR0 register. The first case writes 0xf0000000 there
// for a second function, and the next leaves the resource list at 0xf0000000 but moves the
// register to 0xf1000000. A FIFO as the resource list leaves no BAR to match, hence the message of
// an address outside all BARs.
INSTANTIATE_TEST_SUITE_P(
    Sysfs, MapOwnership,
    ::testing::Values(
        OwnershipCase{"TwoFunctionsClaimOneBar",
                      [](fake::FakeSysfs& sys) {
                          // A card whose BAR could not be assigned, holding the other's address.
                          sys.Add("00:04.0").Ids(0x534e, 0x0101).Dword(0x10, 0xf0000000);
                      },
                      "lies in BAR0 of 0000:00:03.0, which BAR0 of 0000:00:04.0 claims too"},
        OwnershipCase{"TheBarRegisterHoldsAnotherAddress",
                      [](fake::FakeSysfs& sys) { sys.Add("00:03.0").Dword(0x10, 0xf1000000); },
                      "lies in BAR0 of 0000:00:03.0 as the kernel assigned it, but that BAR "
                      "register holds another address"},
        OwnershipCase{"MemoryDecodingOff",
                      [](fake::FakeSysfs& sys) { sys.Add("00:03.0").Command(0x0000); },
                      "cannot map BAR0 of 0000:00:03.0: its memory decoding is off"},
        OwnershipCase{"AFifoAsResourceN",
                      [](fake::FakeSysfs& sys) { Fifo(sys, "00:03.0", "resource0"); },
                      "0000:00:03.0/resource0 is not a regular file"},
        OwnershipCase{"AFifoAsTheResourceList",
                      [](fake::FakeSysfs& sys) { Fifo(sys, "00:03.0", "resource"); },
                      "is not inside any memory BAR of any PCI function"},
        OwnershipCase{"AFifoAsConfig", [](fake::FakeSysfs& sys) { Fifo(sys, "00:03.0", "config"); },
                      "cannot read the configuration space of 0000:00:03.0"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MapDecoding, TheReasonNamesTheEnableFile) {
    fake::FakeSysfs sys;
    sys.Add("00:03.0").Ids(0x534e, 0x494f).MemBar(0, 0xf0000000, 0x400).Command(0x0000);
    sys.Use();
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    const MapRequest request{0x400, 0xf0000000};
    EXPECT_EQ(MapPhysToLin(&request), nullptr);
    // The expected path contains the directory of this test's own tree, so it is put together at
    // run time and cannot be a literal in the table above.
    EXPECT_NE(std::string(ZynDrvXLastError())
                  .find("write 1 to " + sys.DevicesDir() + "/0000:00:03.0/enable"),
              std::string::npos)
        << ZynDrvXLastError();
}

// A card two bridges deep: 00:03.0 leads to bus 1, 01:01.0 on it to bus 2, where the
// card sits; both bridges forward its BAR until a case changes one.
struct BridgeCase {
    const char* name;
    std::function<void(fake::Function& upper, fake::Function& lower)> change;
    const char* message;  // a part of the refusal; null when the card is mapped
};

void PrintTo(const BridgeCase& c, std::ostream* os) {
    *os << c.name;
}

// A bridge's window register pair (base, then limit) for [first, last].
uint32_t WindowPair(uint64_t first, uint64_t last) {
    // Each half keeps address bits 31 to 20, so windows come in 1 MiB steps. For 0xfe000000 to
    // 0xfe3fffff the base half is 0xfe00 and the limit half 0xfe30, giving 0xfe30fe00. Bits above
    // 31 are dropped and need the upper registers.
    return static_cast<uint32_t>((last >> 16 & 0xFFF0) << 16 | (first >> 16 & 0xFFF0));
}

constexpr uint32_t kNoWindow = 0x0000FFF0;  // base 0xfff0, limit 0: forwards nothing

class MapBehindBridges : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(MapBehindBridges, EveryBridgeAboveMustForwardTheBar) {
    fake::FakeSysfs sys;
    sys.Add("00:00.0").Ids(0x8086, 0x29c0).Class(0x060000);
    // The reference is still used after later Add calls, so Add must leave earlier functions where
    // they are.
    fake::Function& upper = sys.Add("00:03.0");
    upper.Ids(0x1b36, 0x000c).Class(0x060400).Header(1).Buses(0, 1, 2).Command(0x0006);
    // 0x20 is the memory window and 0x24 the prefetchable one. The upper bridge forwards 16 MiB,
    // the lower exactly the 4 MiB of the card's BAR.
    upper.Dword(0x20, WindowPair(0xfe000000, 0xfeffffff)).Dword(0x24, kNoWindow);
    fake::Function& lower = sys.Add("01:01.0").Behind(upper);
    lower.Ids(0x1b36, 0x000e).Class(0x060400).Header(1).Buses(1, 2, 2).Command(0x0006);
    lower.Dword(0x20, WindowPair(0xfe000000, 0xfe3fffff)).Dword(0x24, kNoWindow);
    sys.Add("02:02.0").Behind(lower).Ids(0x534e, 0x0101).MemBar(0, 0xfe000000, 0x400000);
    // The change comes after the working setup, so a register written by a case replaces the value
    // set above.
    GetParam().change(upper, lower);
    sys.Use();
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();

    const MapRequest request{0x400000, 0xfe000000};
    uint8_t* base = MapPhysToLin(&request);
    if (GetParam().message == nullptr) {
        ASSERT_NE(base, nullptr) << ZynDrvXLastError();
        base[4 * 2] = 0x3c;
        EXPECT_EQ(sys.File("02:02.0", "resource0").at(8), 0x3c);
        return;
    }
    EXPECT_EQ(base, nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(GetParam().message), std::string::npos)
        << ZynDrvXLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Sysfs, MapBehindBridges,
    ::testing::Values(
        BridgeCase{"BothForward", [](fake::Function&, fake::Function&) {}, nullptr},
        BridgeCase{"DecodingOff", [](fake::Function&, fake::Function& lower) { lower.Command(0); },
                   "cannot map BAR0 of 0000:02:02.0: the bridge 0000:01:01.0 above it does not "
                   "forward memory (its memory decoding is off, Command register bit 1 is clear)"},
        BridgeCase{"WindowsEmpty",
                   [](fake::Function&, fake::Function& lower) { lower.Dword(0x20, kNoWindow); },
                   "the bridge 0000:01:01.0 above it does not forward memory (its memory "
                   "windows are empty)"},
        BridgeCase{"WindowMissesTheBar",
                   [](fake::Function&, fake::Function& lower) {
                       lower.Dword(0x20, WindowPair(0xfd000000, 0xfdffffff));
                   },
                   "its memory window 0xfd000000-0xfdffffff does not hold BAR0 "
                   "0xfe000000-0xfe3fffff"},
        BridgeCase{"WindowHoldsHalfTheBar",
                   [](fake::Function&, fake::Function& lower) {
                       // Covers the first 2 MiB of a 4 MiB BAR: holding its start is not enough.
                       lower.Dword(0x20, WindowPair(0xfe000000, 0xfe1fffff));
                   },
                   "its memory window 0xfe000000-0xfe1fffff does not hold BAR0"},
        BridgeCase{"BarInThePrefetchableWindow",
                   [](fake::Function&, fake::Function& lower) {
                       lower.Dword(0x20, kNoWindow).Dword(0x24, WindowPair(0xfe000000, 0xfe3fffff));
                   },
                   nullptr},
        BridgeCase{"BarBelowA64BitPrefetchableWindow",
                   [](fake::Function&, fake::Function& lower) {
                       // Bit 0 in both halves marks a 64-bit window, and 0x28 and 0x2C hold the
                       // upper 32 bits of base and limit. With 1 in each, the window starts at
                       // 0x1fe000000; code that ignored them would see 0xfe000000 and wrongly
                       // accept the BAR.
                       lower.Dword(0x20, kNoWindow)
                           .Dword(0x24, WindowPair(0xfe000000, 0xfe3fffff) | 0x00010001)
                           .Dword(0x28, 0x1)
                           .Dword(0x2C, 0x1);
                   },
                   "its memory window is empty and its prefetchable window 0x1fe000000-0x1fe3fffff "
                   "does not hold BAR0 0xfe000000-0xfe3fffff)"},
        BridgeCase{"BothWindowsMissTheBar",
                   [](fake::Function&, fake::Function& lower) {
                       lower.Dword(0x20, WindowPair(0xfd000000, 0xfdffffff))
                           .Dword(0x24, WindowPair(0xe0000000, 0xefffffff));
                   },
                   "its memory window 0xfd000000-0xfdffffff and prefetchable window "
                   "0xe0000000-0xefffffff do not hold BAR0"},
        BridgeCase{"SubtractiveDecodeNeedsNoWindow",
                   [](fake::Function&, fake::Function& lower) {
                       // Programming interface 01 is a subtractive decode bridge, which passes on
                       // addresses that no other device claims, so an empty window is no reason to
                       // refuse.
                       lower.Class(0x060401).Dword(0x20, kNoWindow);
                   },
                   nullptr},
        BridgeCase{"UpperBridgeDecodingOff",
                   [](fake::Function& upper, fake::Function&) { upper.Command(0x0004); },
                   "the bridge 0000:00:03.0 above it does not forward memory (its memory "
                   "decoding is off"},
        BridgeCase{"UpperBridgeWindowMissesTheBar",
                   [](fake::Function& upper, fake::Function&) {
                       // This window begins one byte after the BAR ends, while the lower bridge
                       // still forwards it, so checking just the nearest bridge would miss the
                       // problem.
                       upper.Dword(0x20, WindowPair(0xfe400000, 0xfeffffff));
                   },
                   "the bridge 0000:00:03.0 above it does not forward memory (its memory window "
                   "0xfe400000-0xfeffffff does not hold BAR0 0xfe000000-0xfe3fffff)"},
        BridgeCase{"UnreadableBridge",
                   [](fake::Function& upper, fake::Function&) {
                       const std::string path = upper.Dir() + "/config";
                       ASSERT_EQ(::unlink(path.c_str()), 0);
                       ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                   },
                   "cannot read the configuration space of the bridge 0000:00:03.0 above it "
                   "("}),
    [](const auto& param) { return std::string(param.param.name); });
