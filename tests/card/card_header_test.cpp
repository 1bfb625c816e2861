// SPDX-License-Identifier: MIT
// The card's facts as the shared header gives them to the library, the simulator,
// the tool and the panel: the direction rule and the card ID decode, once each.
#include <gtest/gtest.h>

#include "tarvex_card.h"

extern "C" int CardIdFromC(unsigned value);
extern "C" unsigned DirectionValueFromC(unsigned read, int connector, int input);

namespace {

TEST(Headers, CompileAsC) {
    EXPECT_EQ(CardIdFromC(0x88), 3);
    EXPECT_EQ(DirectionValueFromC(0x88, 2, 1), 0xF8u);
}

TEST(DirectionRule, RewritesOneConnectorOfRegister6) {
    const struct {
        unsigned read;
        int connector;
        bool input;
        unsigned sent;
    } cases[] = {
        // Output keeps only the other connector's direction bits; the ID bits go as 0.
        {0x88, 1, false, 0x00},
        {0xFF, 1, false, 0x70},
        {0x77, 1, false, 0x70},
        {0x88, 2, false, 0x00},
        {0xFF, 2, false, 0x07},
        {0x77, 2, false, 0x07},
        // Input sets this connector's bits and sends every other bit back as read.
        {0x88, 1, true, 0x8F},
        {0x00, 1, true, 0x07},
        {0x70, 1, true, 0x77},
        {0x88, 2, true, 0xF8},
        {0x00, 2, true, 0x70},
        {0x07, 2, true, 0x77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TarvexDirectionValue(c.read, c.connector, c.input), c.sent)
            << "read 0x" << std::hex << c.read << " connector " << c.connector
            << (c.input ? " in" : " out");
}

TEST(CardId, FromRegister6AndBack) {
    const struct {
        unsigned value;
        int id;
    } cases[] = {{0x88, 3}, {0x80, 2}, {0x08, 1}, {0x77, 0}, {0xFF, 3}, {0x00, 0}};
    for (const auto& c : cases) EXPECT_EQ(TarvexCardId(c.value), c.id) << c.value;
    for (int id = 0; id < 4; ++id) EXPECT_EQ(TarvexCardId(TarvexIdBits(id) | 0x77), id);
}

TEST(Ports, DirectionBitsRegistersAndLabels) {
    const struct {
        int reg;
        unsigned bit;
        const char* label;
    } cases[] = {{0, 0x01, "1PA"}, {1, 0x02, "1PB"}, {2, 0x04, "1PC"},
                 {3, 0x10, "2PA"}, {4, 0x20, "2PB"}, {5, 0x40, "2PC"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TarvexPortDirectionBit(c.reg), c.bit);
        EXPECT_STREQ(TarvexPortLabel(c.reg), c.label);
        EXPECT_EQ(TarvexPortRegister(c.reg / 3 + 1, c.reg % 3), c.reg);
        EXPECT_NE(TarvexDirectionMask(c.reg / 3 + 1) & c.bit, 0u);
    }
    EXPECT_STREQ(TarvexPortLabel(6), "");
    EXPECT_EQ(TarvexRegisterOffset(TARVEX_REG_CONTROL), 0x3FCu);
}

TEST(Kinds, DeviceIdsAndWindows) {
    EXPECT_EQ(TarvexKindOf(0x0101), 1);
    EXPECT_EQ(TarvexKindOf(0x494F), 2);
    EXPECT_EQ(TarvexKindOf(0x1234), 0);
    EXPECT_TRUE(TarvexIsCard(0x534E, 0x494F));
    EXPECT_FALSE(TarvexIsCard(0x8086, 0x0101));
    EXPECT_EQ(TarvexWindowLength(1), 0x400000u);
    EXPECT_EQ(TarvexWindowLength(2), 0x400u);
    EXPECT_STREQ(TarvexKindName(2), "494f");
}

}  // namespace
