// SPDX-License-Identifier: MIT
// Configuration space of the simulated machine, read through the driver layer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "zyndrvx.h"
#include "zyndrvx_ext.h"

namespace {

// Starts the driver layer on a simulated machine named by environment variables, then checks what
// its configuration space reads give. The fixture sets the variables first and starts the layer
// after, because the start is what loads the machine. Its tests then read dwords through
// PciCfgRead and compare them with tables. The SimStart tests do without the fixture: they point
// the variables at something unusable, expect a start that returns 0, and look for the reason in
// ZynDrvXLastError.
class SimConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
        ::setenv("TARVEX_SIM_STATE", "private", 1);
        // A fatal failure here makes gtest skip the test body, so no table is checked against a
        // machine that did not load.
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    }
};

TEST_F(SimConfig, WordsAreBuiltFromTheFile) {
    struct Case {
        uint8_t bus, device, function;
        uint16_t offset;
        uint32_t value;
        const char* what;
    };
    const Case cases[] = {
        {0, 2, 0, 0x00, 0x816810ec, "vendor and device"},
        {0, 2, 0, 0x04, 0x00100407, "command and status"},
        {0, 2, 0, 0x08, 0x02000006, "revision and class"},
        {0, 2, 0, 0x0C, 0x00800000, "header type with the multi-function bit"},
        {0, 2, 0, 0x10, 0x0000e001, "BAR0"},
        {0, 2, 0, 0x14, 0xfebff004, "BAR1"},
        {0, 2, 0, 0x2C, 0x84321043, "subsystem"},
        {0, 2, 0, 0x30, 0xfebc0000, "ROM"},
        {0, 2, 0, 0x3C, 0x0000010b, "interrupt line and pin"},
        {0, 2, 0, 0x40, 0x12345678, "raw dword"},
        {0, 2, 0, 0xFC, 0xcafef00d, "raw dword at the end"},
        {0, 1, 0, 0x0C, 0x00010000, "bridge header type"},
        {0, 1, 0, 0x18, 0x00010100, "bridge bus numbers"},
        {0, 1, 0, 0x20, 0xfdf0fd00, "bridge memory window: what the cards behind it need"},
        {0, 1, 0, 0x24, 0x0000fff0, "bridge prefetchable window: empty"},
        {1, 0, 0, 0x00, 0x0101534e, "0101 card"},
        {1, 0, 0, 0x04, 0x00000006, "card command: memory and bus mastering"},
        {1, 0, 0, 0x08, 0x11800000, "card class"},
        {1, 0, 0, 0x10, 0xfd000000, "card BAR0"},
        {1, 1, 0, 0x00, 0x494f534e, "494f card"},
        {1, 1, 0, 0x10, 0xfdfff000, "its BAR0"},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        ASSERT_NE(PciCfgRead(c.bus, c.device, c.function, c.offset, &value), 0)
            << c.what << ": " << ZynDrvXLastError();
        EXPECT_EQ(value, c.value) << c.what;
    }
}

TEST_F(SimConfig, AbsentFunctionsAndBadOffsetsFail) {
    const struct {
        uint8_t bus, device, function;
        uint16_t offset;
        const char* message;
        bool emptySlot;  // failed for want of a function at that address
    } cases[] = {
        {0, 3, 0, 0x00, "no PCI function 0000:00:03.0 in the simulated machine", true},
        {0, 2, 1, 0x00, "no PCI function 0000:00:02.1 in the simulated machine", true},
        {0, 2, 0, 0x100, "is beyond the end of the configuration space of 0000:00:02.0", false},
        {0, 2, 0, 0x02, "is not a multiple of 4", false},
        {0, 32, 0, 0x00, "devices run from 0 to 31", false},
    };
    for (const auto& c : cases) {
        // A marker rather than 0, so that a failing read which stored anything, even zero, would
        // show.
        uint32_t value = 0x5A5A5A5A;
        EXPECT_EQ(PciCfgRead(c.bus, c.device, c.function, c.offset, &value), 0);
        EXPECT_EQ(value, 0x5A5A5A5Au);
        EXPECT_NE(std::string(ZynDrvXLastError()).find(c.message), std::string::npos)
            << ZynDrvXLastError();
        // An empty slot is told apart from a malformed request: device 32 fails too, but does not
        // count as an absent function.
        EXPECT_EQ(ZynDrvXLastErrorNoFunction(), c.emptySlot ? 1 : 0) << c.message;
    }
}

TEST(SimStart, BadMachineFileFailsTheStartWithoutFallingBack) {
    ::setenv("TARVEX_SIM", "/nonexistent/machine.toml", 1);
    EXPECT_EQ(InitializeZynDrvX(), 0);
    const std::string why = ZynDrvXLastError();
    EXPECT_EQ(
        why, "simulated machine: cannot open machine file /nonexistent/machine.toml: no such file");
    uint32_t value;
    EXPECT_EQ(PciCfgRead(0, 0, 0, 0, &value), 0) << "never the real bus instead";
    // The later read still reports why the start failed, not an error of its own.
    EXPECT_EQ(ZynDrvXLastError(), why);
    const MapRequest request{0x400, 0xfd000000};
    EXPECT_EQ(MapPhysToLin(&request), nullptr);
}

TEST(SimStart, TheMachineFilesPathIsShownSafely) {
    // Terminal escapes and a bell are shown as \xHH, and a long path is cut.
    const std::string path = "/nonexistent/\x1b]0;t\x07" + std::string(6000, 'x') + ".toml";
    ::setenv("TARVEX_SIM", path.c_str(), 1);
    EXPECT_EQ(InitializeZynDrvX(), 0);
    // The path has 19 bytes before the x's, so 493 of them fill the 512 bytes kept; the whole is
    // 19 + 6000 + 5 = 6024 bytes. Lengths count raw bytes, not the longer escaped form.
    EXPECT_EQ(std::string(ZynDrvXLastError()),
              "simulated machine: cannot open machine file /nonexistent/\\x1b]0;t\\x07" +
                  std::string(512 - 19, 'x') + "... (6024 bytes): no such file");
}

TEST(SimStart, BadStateModeIsRefused) {
    ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
    ::setenv("TARVEX_SIM_STATE", "everywhere", 1);
    // The machine file is the one the fixture loads, which leaves the mode as the cause of the
    // refusal.
    EXPECT_EQ(InitializeZynDrvX(), 0);
    EXPECT_NE(std::string(ZynDrvXLastError()).find("TARVEX_SIM_STATE is \"everywhere\""),
              std::string::npos)
        << ZynDrvXLastError();
}

}  // namespace
