// SPDX-License-Identifier: MIT
// The I/O panel's model: its rules and records, the direction change against a
// simulated card.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "ortex.h"
#include "panel_controls.h"
#include "panel_rules.h"
#include "panel_state.h"
#include "panel_texts.h"

namespace {

// Checks the rules that turn text, boxes and ports into bytes and registers, then the records that
// commands leave behind. The rule tests just compare results with tables. The record tests share
// the process-wide g_cardState with the code under test, so they clear it or assign their slot
// first and do not depend on the order they run in. DirectionChange also needs the library open on
// a simulated machine, which the environment variables name before the open.
TEST(WriteField, ReadsAsWcstoulInBase16OnThe32BitTarget) {
    // Each result is the low byte of a 32-bit unsigned parse: 1FF gives FF, -2 wraps to FFFFFFFE
    // and gives FE, and 100000000 overflows to FFFFFFFF and gives FF, where a 64-bit parse would
    // give 00. Parsing stops at the first character that is no digit, so 12zz is 12.
    const struct {
        const char16_t* text;
        uint8_t byte;
    } cases[] = {
        {u"5a", 0x5A},       {u"1FF", 0xFF},  {u"0x12", 0x12},   {u" 7", 0x07},
        {u"", 0x00},         {u"G1", 0x00},   {u"-1", 0xFF},     {u"100000000", 0xFF},
        {u"FFFFFFFF", 0xFF}, {u"-0", 0x00},   {u"+5", 0x05},     {u"0x", 0x00},
        {u"  -0x1", 0xFF},   {u"12zz", 0x12}, {u"\t0X3c", 0x3C}, {u"-2", 0xFE},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ByteFromText(cases[i].text), cases[i].byte) << "case " << i;
    EXPECT_EQ(ByteText(0x0A), "0A");
    EXPECT_EQ(ByteText(0xff), "FF");
}

TEST(BitBoxes, BoxIIsBitI) {
    std::array<bool, 8> boxes{};
    boxes[0] = boxes[7] = true;  // D0 (1002) and D7 (1009)
    EXPECT_EQ(ByteFromBits(boxes), 0x81);
    EXPECT_EQ(BitsFromByte(0x81), boxes);
    EXPECT_EQ(IDC_BIT0 + 7, 1009);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(ByteFromBits(BitsFromByte(static_cast<uint8_t>(v))), v);
}

TEST(Ports, RegistersAndLabels) {
    // Registers run on across the connectors, three ports to each: (connector - 1) * 3 + port, so
    // port B of connector 2 is 3 + 1 = 4.
    const struct {
        int32_t connector;
        Port port;
        int32_t reg;
        const char* label;
    } cases[] = {
        {1, Port::A, 0, "[ Port 1 ]-[ 1PA ]"}, {1, Port::B, 1, "[ Port 1 ]-[ 1PB ]"},
        {1, Port::C, 2, "[ Port 1 ]-[ 1PC ]"}, {2, Port::A, 3, "[ Port 2 ]-[ 2PA ]"},
        {2, Port::B, 4, "[ Port 2 ]-[ 2PB ]"}, {2, Port::C, 5, "[ Port 2 ]-[ 2PC ]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortRegister(c.connector, c.port), c.reg);
        EXPECT_STREQ(PortLabel(c.connector, c.port), c.label);
    }
    EXPECT_EQ(panel_text::OutputDataLine(PortLabel(2, Port::B), 0x5A),
              "[ Port 2 ]-[ 2PB ] - output data  0x5A");
    EXPECT_EQ(panel_text::InputDataLine(PortLabel(1, Port::C), 0x0F),
              "[ Port 1 ]-[ 1PC ] - input data  0x0F");
    EXPECT_EQ(panel_text::IoModeLine(1, IoMode::Output), "[ Port 1 ]- Set IO mode to output mode.");
    EXPECT_EQ(panel_text::IoModeLine(2, IoMode::Input), "[ Port 2 ]- Set IO mode to input mode.");
    EXPECT_EQ(panel_text::SelectedCardLine(2), "Selected card ID : 2");
}

TEST(DirectionChange, RewritesRegister6OfASimulatedCard) {
    ::setenv("TARVEX_SIM", TARVEX_PANEL_MACHINES "/card_id3.toml", 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    ASSERT_EQ(Ortex_open2(), 0);
    // For connector 1, output keeps bits 4 to 6 (& 0x70) and input sets the low four bits (|
    // 0x0F); connector 2 mirrors this with 0x07 and 0xF0. So 0x88 becomes 0x8F for input on
    // connector 1, and 0xF8 on connector 2.
    const struct {
        int32_t before;  // what register 6 reads
        int32_t connector;
        IoMode mode;
        int32_t written;
    } cases[] = {
        {0x88, 1, IoMode::Output, 0x00}, {0x88, 1, IoMode::Input, 0x8F},
        {0x88, 2, IoMode::Output, 0x00}, {0x88, 2, IoMode::Input, 0xF8},
        {0xFF, 1, IoMode::Output, 0x70}, {0xFF, 1, IoMode::Input, 0xFF},
        {0xFF, 2, IoMode::Output, 0x07}, {0xFF, 2, IoMode::Input, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " connector " + std::to_string(c.connector));
        // Bits 3 and 7 are left out of the write because card 3 reads them as set anyway: 0x77
        // written reads as 0xFF, and 0x00 as 0x88.
        Ortex_out2(3, 6, c.before & 0x77);
        ASSERT_EQ(Ortex_in2(3, 6), c.before);
        PanelSelection s;
        s.m_nCard = 3;
        s.m_nConnector = c.connector;
        g_cardState[3] = CardState{};
        EXPECT_EQ(ChangeDirection(s, c.mode), c.written);
        EXPECT_EQ(Ortex_in2(3, 6), (c.written & 0x77) | 0x88) << "the ID bits are the card's";
        EXPECT_EQ(s.m_nLastReg, 6);
        // The records keep the byte as written, not as read back: output on connector 1 from 0xFF
        // records 0x70 while the register then reads 0xF8.
        EXPECT_EQ(s.m_nLastDirValue, c.written);
        EXPECT_EQ(g_cardState[3].nDirValue, c.written);
        EXPECT_EQ(g_cardState[3].conn[c.connector].nIoMode, static_cast<int32_t>(c.mode));
    }
}

TEST(Restore, FromTheCardsRecord) {
    CardState card{};
    card.bPresent = true;
    const struct {
        int32_t portReg;
        std::optional<Port> port;
    } ports[] = {{0, Port::A},      {1, Port::B},       {2, Port::C},
                 {3, Port::A},      {4, Port::B},       {5, Port::C},
                 {6, std::nullopt}, {-1, std::nullopt}, {255, std::nullopt}};
    // Registers 0 to 5 give a port by their remainder of three, here even 0 to 2 under connector
    // 2. A register outside that range gives no port, yet the mode is still restored.
    for (const auto& p : ports) {
        card.conn[2].nPortReg = p.portReg;
        card.conn[2].nIoMode = 1;
        const RestoredRadios r = Restore(card, 2);
        EXPECT_EQ(r.port, p.port) << p.portReg;
        EXPECT_EQ(r.mode, IoMode::Input);
    }
    card.conn[1].nIoMode = 0;
    EXPECT_EQ(Restore(card, 1).mode, IoMode::Output);
    card.bPresent = false;
    const RestoredRadios absent = Restore(card, 1);
    EXPECT_FALSE(absent.mode.has_value()) << "an absent card changes no radio";
    EXPECT_FALSE(absent.port.has_value());
}

TEST(StartUp, PresentSlotsAndTheHighestSelected) {
    // Slot 1 gets no card below, so this stale value shows whether the start-up also wipes the
    // records of empty slots.
    g_cardState[1].nDirValue = 0x55;
    ClearCardStates();
    PanelSelection s;
    const int32_t valid[4] = {1, 0, 1, 0};
    InitPresentCards(valid, s);
    EXPECT_EQ(s.m_nCard, 2);
    for (int n : {0, 2}) {
        const CardState& c = g_cardState[n];
        EXPECT_EQ(c.nCardId, n);
        EXPECT_TRUE(c.bPresent);
        EXPECT_EQ(c.conn[1].nIoMode, 0);
        EXPECT_EQ(c.conn[1].nPortReg, 0);
        EXPECT_EQ(c.conn[2].nIoMode, 1);
        EXPECT_EQ(c.conn[2].nPortReg, 3);
        EXPECT_EQ(c.nConnector, 1);
        EXPECT_EQ(c.nDirValue, 0);
    }
    for (int n : {1, 3}) {
        const CardState& c = g_cardState[n];
        EXPECT_FALSE(c.bPresent);
        EXPECT_EQ(c.nDirValue, 0) << "cleared by the start-up";
        EXPECT_EQ(c.nConnector, 0);
        EXPECT_EQ(c.conn[2].nIoMode, 0);
    }
    const int32_t none[4] = {0, 0, 0, 0};
    // With no card the selection keeps its initial 0, so m_nCard alone does not tell that slot 0
    // holds a card.
    PanelSelection untouched;
    InitPresentCards(none, untouched);
    EXPECT_EQ(untouched.m_nCard, 0);
}

TEST(Records, AfterEachCommand) {
    ClearCardStates();
    PanelSelection s;
    // Card, connector, port is the order that matters: each record goes to what is selected by
    // then, so port C after connector 2 stores register 3 + 2 = 5 in conn[2] of card 1.
    RecordCard(s, 1);
    EXPECT_EQ(s.m_nCard, 1);
    RecordConnector(s, 2);
    EXPECT_TRUE(s.m_bFirstConnector) << "only a connector-1 selection ends the first";
    EXPECT_EQ(g_cardState[1].nConnector, 2);
    RecordPort(s, Port::C);
    EXPECT_EQ(s.m_nLastReg, 5);
    EXPECT_EQ(g_cardState[1].nLastPortReg, 5);
    EXPECT_EQ(g_cardState[1].conn[2].nPortReg, 5);
    RecordWritten(s, Port::C, 0x5A);
    RecordRead(s, Port::B, 0x0F);
    EXPECT_EQ(g_cardState[1].conn[2].nWritten[2], 0x5A);
    EXPECT_EQ(g_cardState[1].conn[2].nRead[1], 0x0F);
    RecordConnector(s, 1);
    EXPECT_FALSE(s.m_bFirstConnector);
    EXPECT_EQ(s.m_nConnector, 1);
}

}  // namespace
