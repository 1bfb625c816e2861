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

// Gives each test a new tree of three PCI functions and starts the driver on it. Tests ask for
// windows through MapWindow and check the bytes that reach the backing file through FileByte, so a
// store is checked apart from the pointer it went through.
class Map : public ::testing::Test {
  protected:
    void SetUp() override {
        sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
        // BAR0 covers 0xfe000000-0xfe3fffff and BAR1 starts at the very next address. A window can
        // therefore cross from one to the other without leaving memory BARs, which the
        // SpanningTwoBars case needs.
        sys.Add("01:00.0")
            .Ids(0x534e, 0x0101)
            .MemBar(0, 0xfe000000, 0x400000)
            .MemBar(1, 0xfe400000, 0x1000)
            .IoBar(2, 0xc000, 0x100);
        // This BAR starts 0x400 bytes into a 4 KiB page, so its first register lies at byte 0x400
        // of resource0.
        sys.Add("02:00.0").Ids(0x534e, 0x494f).MemBar(0, 0xfebf1400, 0x400);
        sys.Use();
        // A fatal failure in SetUp keeps the test body from running on a driver that did not
        // start.
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    }

    // Returns nullptr when the driver refuses the window. The reason is then read from
    // ZynDrvXLastError.
    uint8_t* MapWindow(uint64_t length, uint64_t phys) {
        const MapRequest request{length, phys};
        return MapPhysToLin(&request);
    }

    // Reads resource0 afresh on each call. An offset past the end gives 0, so only a nonzero
    // expectation proves that the byte exists and was stored.
    uint8_t FileByte(const std::string& address, size_t offset) {
        const std::vector<uint8_t> bytes = sys.File(address, "resource0");
        return offset < bytes.size() ? bytes[offset] : 0;
    }

    fake::FakeSysfs sys;
};

TEST_F(Map, StoreThroughTheWindowLandsAtFourTimesTheRegister) {
    uint8_t* base = MapWindow(0x400000, 0xfe000000);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    base[4 * 5] = 0x5a;
    base[4 * 255] = 0xc0;
    EXPECT_EQ(FileByte("01:00.0", 20), 0x5a);
    EXPECT_EQ(FileByte("01:00.0", 1020), 0xc0);
    EXPECT_EQ(FileByte("01:00.0", 21), 0x00) << "neighbouring bytes are not touched";
}

// A file can only be mapped from a page boundary, so the returned pointer has to include the BAR's
// offset in its page. Register 3 is byte 12 of the window and byte 0x400 + 12 = 0x40c of the file.
TEST_F(Map, BarAtAPageOffsetIsMappedFromItsPage) {
    uint8_t* base = MapWindow(0x400, 0xfebf1400);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    base[4 * 3] = 0x77;
    EXPECT_EQ(FileByte("02:00.0", 0x400 + 12), 0x77);
}

TEST_F(Map, WindowInsideABarAndRepeatedRequestsShareOneMapping) {
    uint8_t* whole = MapWindow(0x400000, 0xfe000000);
    ASSERT_NE(whole, nullptr) << ZynDrvXLastError();
    EXPECT_EQ(MapWindow(0x400000, 0xfe000000), whole);
    // 0xfe000800 lies 0x800 past the start of BAR0, so the smaller window must be the same mapping
    // moved by 0x800.
    EXPECT_EQ(MapWindow(0x400, 0xfe000800), whole + 0x800);
}

TEST_F(Map, MappingsOutliveRemoveAndShutdown) {
    uint8_t* base = MapWindow(0x400, 0xfebf1400);
    ASSERT_NE(base, nullptr) << ZynDrvXLastError();
    RemoveZynDrvXDriver();
    ShutdownZynDrvX();
    // The pointer was obtained before the driver was removed and shut down, and the store through
    // it must still reach the file: 0x400 + 4 * 6 = 0x418.
    base[4 * 6] = 0x42;
    EXPECT_EQ(FileByte("02:00.0", 0x400 + 24), 0x42);
    EXPECT_EQ(MapWindow(0x400, 0xfebf1400), base) << "mapped again without a new start";
}

// A window that must be refused. The message is a part of the expected error text, not the whole
// of it.
struct Refusal {
    const char* name;
    uint64_t length;
    uint64_t phys;
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class MapRefusals : public Map, public ::testing::WithParamInterface<Refusal> {};

// The window is requested before the error text is read, because the text checked is the one this
// refusal leaves.
TEST_P(MapRefusals, RefusedWithReason) {
    const Refusal& r = GetParam();
    EXPECT_EQ(MapWindow(r.length, r.phys), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(r.message), std::string::npos)
        << ZynDrvXLastError();
}

// A window's last byte is phys + length - 1. PastTheEndOfItsBar ends at 0xfebf1bff, 0x400 bytes
// beyond its BAR. SpanningTwoBars ends at 0xfe4007ff and has 0x800 bytes in each BAR.
// WrapsTheAddressSpace would need 2^64 + 8 as its end, which 64 bits cannot hold.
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
    // Add is called with an address already in the tree, to reach that function's directory. Only
    // the file is removed, so the BAR is still listed and the refusal must come from opening it.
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
    // Changes the tree after 00:03.0 has been added and before the driver starts on it.
    std::function<void(fake::FakeSysfs&)> build;
    const char* message;
};

void PrintTo(const OwnershipCase& c, std::ostream* os) {
    *os << c.name;
}

// Does not derive from Map, whose SetUp would start the driver before the case had changed its
// tree.
class MapOwnership : public ::testing::TestWithParam<OwnershipCase> {};

// Replaces a file with a FIFO. The old file has to go first because mkfifo fails on an existing
// path. A plain blocking open of a FIFO for reading waits for a writer, so code that opened one
// carelessly would hang.
void Fifo(fake::FakeSysfs& sys, const std::string& address, const std::string& file) {
    const std::string path = sys.Add(address).Dir() + "/" + file;
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

TEST_P(MapOwnership, RefusedWithReasonAndNothingTouched) {
    fake::FakeSysfs sys;
    sys.Add("00:03.0").Ids(0x8086, 0x10d3).Class(0x020000).MemBar(0, 0xf0000000, 0x1000);
    GetParam().build(sys);
    sys.Use();
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    // The window is the first 0x400 bytes of the 0x1000-byte BAR, so its range alone gives no
    // ground for refusal.
    const MapRequest request{0x400, 0xf0000000};
    EXPECT_EQ(MapPhysToLin(&request), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(GetParam().message), std::string::npos)
        << ZynDrvXLastError();
}

// Offset 0x10 in configuration space is the BAR0 register, and a command register of 0 has the
// memory decoding bit clear. With the resource list as a FIFO, the BAR's range is not known at
// all, so the window is reported as outside any BAR.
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
    // The start succeeds although decoding is off. Only the mapping request is refused.
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    const MapRequest request{0x400, 0xf0000000};
    EXPECT_EQ(MapPhysToLin(&request), nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError())
                  .find("write 1 to " + sys.DevicesDir() + "/0000:00:03.0/enable"),
              std::string::npos)
        << ZynDrvXLastError();
}
