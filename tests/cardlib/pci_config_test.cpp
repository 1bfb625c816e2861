// SPDX-License-Identifier: MIT
// The three configuration-read widths on top of the driver's 32-bit reads.
#include <gtest/gtest.h>

#include "pci_config.h"
#include "support/fake_sysfs.h"
#include "zyndrvx.h"

namespace {

// Gives each test a fresh tree holding one function, 03:04.5. The tree is put in use before the
// driver starts, and a failed start in SetUp keeps the test body from running.
class PciConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        sys.Add("03:04.5").Ids(0x534e, 0x0101).Dword(0x40, 0x44332211);
        sys.Use();
        ASSERT_EQ(InitializeZynDrvX(), 1);
    }
    fake::FakeSysfs sys;
    static constexpr uint8_t kBus = 3;
    // A devfn packs the device above three function bits: 4 * 8 + 5 = 37.
    static constexpr uint8_t kDevfn = 4 * 8 + 5;
};

// The dword read drops the low two offset bits and the word read the lowest one. Offset 0x43
// therefore gives the whole 0x44332211, the upper word 0x4433 and the byte 0x44, with the lowest
// byte stored first.
TEST_F(PciConfig, EachWidthTakesItsPartOfTheAlignedWord) {
    struct Case {
        uint8_t offset;
        uint32_t dword;
        uint16_t word;
        uint8_t byte;
    };
    const Case cases[] = {
        {0x40, 0x44332211, 0x2211, 0x11}, {0x41, 0x44332211, 0x2211, 0x22},
        {0x42, 0x44332211, 0x4433, 0x33}, {0x43, 0x44332211, 0x4433, 0x44},
        {0x02, 0x0101534e, 0x0101, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        uint32_t dword = 0;
        uint16_t word = 0;
        uint8_t byte = 0;
        EXPECT_EQ(CfgReadDword(kBus, kDevfn, c.offset, &dword), 0);
        EXPECT_EQ(CfgReadWord(kBus, kDevfn, c.offset, &word), 0);
        EXPECT_EQ(CfgReadByte(kBus, kDevfn, c.offset, &byte), 0);
        EXPECT_EQ(dword, c.dword);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(byte, c.byte);
    }
}

TEST_F(PciConfig, FailedReadLeavesAllOnes) {
    // The results start at zero, so all ones afterwards can only come from the failed calls.
    uint32_t dword = 0;
    uint16_t word = 0;
    uint8_t byte = 0;
    // kDevfn + 1 is function 6 of the same device, which the tree does not contain.
    EXPECT_EQ(CfgReadDword(kBus, kDevfn + 1, 0x00, &dword), 1);
    EXPECT_EQ(CfgReadWord(kBus, kDevfn + 1, 0x00, &word), 1);
    EXPECT_EQ(CfgReadByte(kBus, kDevfn + 1, 0x00, &byte), 1);
    EXPECT_EQ(dword, 0xFFFFFFFFu);
    EXPECT_EQ(word, 0xFFFF);
    EXPECT_EQ(byte, 0xFF);
}

}  // namespace
