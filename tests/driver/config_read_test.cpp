// SPDX-License-Identifier: MIT
// Configuration reads of the sysfs backend, through the layer's C interface.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "support/fake_sysfs.h"
#include "support/unprivileged.h"
#include "zyndrvx.h"
#include "zyndrvx_ext.h"

namespace {

class ConfigRead : public ::testing::Test {
  protected:
    void SetUp() override {
        sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000).Dword(0xFC, 0xCAFEF00D);
        sys.Add("00:02.0").Ids(0x1af4, 0x1042).ConfigSize(4096).Dword(0x40, 0x12345678);
        sys.Use();
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    }
    fake::FakeSysfs sys;
};

struct ReadCase {
    const char* name;
    uint8_t bus, device, function;
    uint16_t offset;
    bool ok;
    uint32_t value;          // when ok
    const char* message;     // part of the last-error text when not ok
    bool emptySlot = false;  // failed for want of a function at that address
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigReadCases : public ConfigRead, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ConfigReadCases, ReadsOrFailsWithReason) {
    const ReadCase& c = GetParam();
    uint32_t value = 0xA5A5A5A5;
    const uint8_t ok = PciCfgRead(c.bus, c.device, c.function, c.offset, &value);
    if (c.ok) {
        ASSERT_NE(ok, 0) << ZynDrvXLastError();
        EXPECT_EQ(value, c.value);
    } else {
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(value, 0xA5A5A5A5u) << "a failed read leaves the result alone";
        EXPECT_NE(std::string(ZynDrvXLastError()).find(c.message), std::string::npos)
            << ZynDrvXLastError();
        EXPECT_EQ(ZynDrvXLastErrorNoFunction(), c.emptySlot ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sysfs, ConfigReadCases,
    ::testing::Values(
        ReadCase{"Ids", 0, 0, 0, 0x00, true, 0x12378086, ""},
        ReadCase{"LastWord", 0, 0, 0, 0xFC, true, 0xCAFEF00D, ""},
        ReadCase{"ExtendedSpace", 0, 2, 0, 0x40, true, 0x12345678, ""},
        ReadCase{"Unaligned", 0, 0, 0, 0x02, false, 0, "offset 0x2 is not a multiple of 4"},
        ReadCase{"PastTheFile", 0, 0, 0, 0x100, false, 0, "beyond the end of"},
        ReadCase{"MissingFunction", 0, 5, 0, 0x00, false, 0, "no PCI function 0000:00:05.0", true},
        ReadCase{"MissingBus", 7, 0, 0, 0x00, false, 0, "no PCI function 0000:07:00.0", true},
        ReadCase{"DeviceOutOfRange", 0, 32, 0, 0x00, false, 0, "devices run from 0 to 31"},
        ReadCase{"FunctionOutOfRange", 0, 0, 8, 0x00, false, 0, "functions from 0 to 7"}),
    [](const auto& param) { return std::string(param.param.name); });

// One descriptor per function is kept open until the configuration phase ends.
TEST_F(ConfigRead, DescriptorIsKeptUntilTheDriverIsRemoved) {
    uint32_t value = 0;
    ASSERT_NE(PciCfgRead(0, 0, 0, 0, &value), 0);
    ASSERT_EQ(::unlink((sys.Add("00:00.0").Dir() + "/config").c_str()), 0);
    EXPECT_NE(PciCfgRead(0, 0, 0, 0, &value), 0) << "read through the open descriptor";
    RemoveZynDrvXDriver();
    EXPECT_EQ(PciCfgRead(0, 0, 0, 0, &value), 0);
}

// Configuration space is read once per phase, and only as far as asked: the 64-byte
// header at the first read below it, the rest of the 256 bytes in one read at the
// first read past it. What the file says after each is not seen until the phase
// ends.
TEST_F(ConfigRead, ReadsTheHeaderFirstAndTheRestOnlyWhenAskedFor) {
    fake::Function& f = sys.Add("00:00.0");
    f.Dword(0x3C, 0x0000010B).Dword(0x40, 0x11111111).Dword(0x80, 0x22222222);
    uint32_t value = 0;
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x00, &value), 0) << ZynDrvXLastError();

    f.Dword(0x3C, 0).Dword(0x40, 0x33333333).Dword(0x80, 0x44444444);
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x3C, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x0000010Bu) << "the header, as the first read found it";
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x40, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x33333333u) << "past the header: not read before it was asked for";

    f.Dword(0x80, 0x55555555).Dword(0xFC, 0);
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x80, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x44444444u) << "the rest came with the read at 0x40";
    ASSERT_NE(PciCfgRead(0, 0, 0, 0xFC, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0xCAFEF00Du);

    RemoveZynDrvXDriver();
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x3C, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0u) << "a new phase reads again";
}

// A first read past the header takes all 256 bytes in one read.
TEST_F(ConfigRead, AFirstReadPastTheHeaderTakesTheHeaderToo) {
    fake::Function& f = sys.Add("00:02.0");
    uint32_t value = 0;
    ASSERT_NE(PciCfgRead(0, 2, 0, 0x40, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x12345678u);
    f.Ids(0x8086, 0x10d3);
    ASSERT_NE(PciCfgRead(0, 2, 0, 0x00, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x10421af4u);
}

// The functions are listed once per phase, at its first read: a function added
// later in the phase is found in the next.
TEST_F(ConfigRead, FunctionsAreListedOncePerPhase) {
    uint32_t value = 0;
    ASSERT_NE(PciCfgRead(0, 0, 0, 0x00, &value), 0) << ZynDrvXLastError();
    sys.Add("00:07.0").Ids(0x8086, 0x2918);
    EXPECT_EQ(PciCfgRead(0, 7, 0, 0x00, &value), 0);
    EXPECT_NE(std::string(ZynDrvXLastError()).find("no PCI function 0000:00:07.0"),
              std::string::npos)
        << ZynDrvXLastError();
    EXPECT_EQ(ZynDrvXLastErrorNoFunction(), 1);
    RemoveZynDrvXDriver();
    ASSERT_NE(PciCfgRead(0, 7, 0, 0x00, &value), 0) << ZynDrvXLastError();
    EXPECT_EQ(value, 0x29188086u);
}

TEST(ConfigReadFiles, AFifoAsConfigIsRefusedAtOnce) {
    fake::FakeSysfs sys;
    const std::string path = sys.Add("00:03.0").Ids(0x8086, 0x10d3).Dir() + "/config";
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    sys.Use();
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    uint32_t value = 0;
    EXPECT_EQ(PciCfgRead(0, 3, 0, 0, &value), 0);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(path + " is not a regular file"),
              std::string::npos)
        << ZynDrvXLastError();
}

TEST(ConfigReadStart, MissingTreeFailsTheStartAndEveryReadSaysWhy) {
    ::setenv("ZYNDRVX_ROOT", "/nonexistent-tarvex-root", 1);
    EXPECT_EQ(InitializeZynDrvX(), 0);
    const std::string why = ZynDrvXLastError();
    EXPECT_NE(why.find("no PCI bus: cannot open /nonexistent-tarvex-root/sys/bus/pci/devices"),
              std::string::npos)
        << why;
    uint32_t value;
    EXPECT_EQ(PciCfgRead(0, 0, 0, 0, &value), 0);
    EXPECT_EQ(ZynDrvXLastError(), why);
}

// A function whose config file the user may not read: its header as far as the
// attributes that every user may read give it, every other register failing for
// that reason; and nothing for an address where no function sits. As a user without
// rights, in a child process.
TEST(ConfigReadUnreadable, TheHeaderFromTheAttributesAndTheRestFailsNamingTheFile) {
    fake::FakeSysfs sys;
    sys.Add("00:04.0")
        .Ids(0x534e, 0x0101)
        .Class(0x118000)
        .Revision(0x03)
        .Subsystem(0x534e, 0x0002)
        .Interrupt(1, 11)
        .MemBar(0, 0xfe000000, 0x400)
        .Command(0x0006)
        .CloseConfig();
    sys.Add("00:04.1").Ids(0x8086, 0x2918).Class(0x060100);
    sys.Add("00:03.0")
        .Ids(0x1b36, 0x0001)
        .Class(0x060400)
        .Header(0x01)
        .Buses(0, 1, 2)
        .CloseConfig();
    sys.Use();
    const std::string closed = sys.Add("00:04.0").Dir() + "/config";
    const std::string bridge = sys.Add("00:03.0").Dir() + "/config";

    struct Read {
        uint8_t device, function;
        uint16_t offset;
    };
    static constexpr Read kReads[] = {
        {4, 0, 0x00}, {4, 0, 0x04}, {4, 0, 0x08}, {4, 0, 0x0C}, {4, 0, 0x10}, {4, 0, 0x2C},
        {4, 0, 0x30}, {4, 0, 0x3C}, {4, 0, 0x40}, {4, 1, 0x0C}, {3, 0, 0x00}, {3, 0, 0x0C},
        {3, 0, 0x10}, {3, 0, 0x18}, {3, 0, 0x3C}, {6, 0, 0x00},
    };
    const std::optional<std::string> got = unprivileged::Run([] {
        std::string text;
        if (InitializeZynDrvX() != 1) return std::string("no start: ") + ZynDrvXLastError();
        for (const Read& r : kReads) {
            uint32_t value = 0;
            char line[32];
            std::snprintf(line, sizeof line, "%02x.%x@%02x ", r.device, r.function, r.offset);
            text += line;
            if (PciCfgRead(0, r.device, r.function, r.offset, &value) != 0) {
                std::snprintf(line, sizeof line, "%08x", value);
                text += line;
            } else {
                text += ZynDrvXLastErrorNoFunction() != 0 ? "empty: " : "failed: ";
                text += ZynDrvXLastError();
            }
            text += "\n";
        }
        return text;
    });
    if (!got) GTEST_SKIP() << "cannot give up root here";
    const std::string denied = "cannot read " + closed + ": permission denied\n";
    const std::string bridgeDenied = "cannot read " + bridge + ": permission denied\n";
    EXPECT_EQ(*got,
              "04.0@00 0101534e\n"
              "04.0@04 failed: " +
                  denied +
                  "04.0@08 11800003\n"
                  "04.0@0c 00800000\n"  // multi-function: 04.1 is listed
                  "04.0@10 failed: " +
                  denied +
                  "04.0@2c 0002534e\n"
                  "04.0@30 failed: " +
                  denied +
                  "04.0@3c 0000010b\n"
                  "04.0@40 failed: " +
                  denied +
                  "04.1@0c 00000000\n"  // readable: its own register
                  "03.0@00 00011b36\n"
                  "03.0@0c 00010000\n"
                  "03.0@10 failed: " +
                  bridgeDenied +
                  "03.0@18 00020100\n"
                  "03.0@3c failed: " +
                  bridgeDenied + "06.0@00 empty: no PCI function 0000:00:06.0 (" +
                  sys.DevicesDir() + "/0000:00:06.0/config does not exist)\n");
}

}  // namespace
