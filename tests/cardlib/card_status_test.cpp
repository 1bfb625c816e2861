// SPDX-License-Identifier: MIT
// Why each card of the scan was or was not filed, as tools read it through the
// extension interface after an open, on small simulated machines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ortex.h"
#include "ortex_ext.h"
#include "support/sim_helpers.h"

namespace {

// Runs an open on a simulated machine chosen by each table row, then reads back a status per
// scanned card and compares it with the row's expectations. The row's card list is matched by scan
// position, so its length and order count as much as its contents. A separate test covers the same
// status calls after a scan without an open, and with bad arguments.
struct Expected {
    int32_t state;
    // In the table this is -1 unless the card was filed or shadowed.
    int32_t cardId;
    const char* address;
    const char* detail;  // a part of it
};

struct StatusCase {
    const char* name;
    const char* machine;
    // The rows expect 0 when at least one card is filed, even if others fail, and 1 when none is.
    int32_t opened;  // what Ortex_open2 returns
    // In scan order, which need not be address order: "Bar0Above4G" has 00:02.0 before 00:01.0.
    std::vector<Expected> cards;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class CardStatus : public ::testing::TestWithParam<StatusCase> {};

// Formats in hexadecimal, so bus 0, device 28, function 0 gives "00:1c.0".
std::string Address(const OrtexCardStatus& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x:%02x.%x", s.bus, s.device, s.function);
    return text;
}

TEST_P(CardStatus, EachCardOfTheScanSaysWhatTheOpenDidWithIt) {
    const StatusCase& c = GetParam();
    simtest::UseMachine(c.machine);
    ASSERT_EQ(Ortex_open2(), c.opened);
    // Must be an ASSERT: the loop below uses one index for both the scan and the expected list.
    ASSERT_EQ(Ortex_ext_cardcount(), static_cast<int32_t>(c.cards.size()));
    for (size_t i = 0; i < c.cards.size(); ++i) {
        OrtexCardStatus s{};
        // Set before the call, since a size below the structure's is refused.
        s.size = sizeof s;
        ASSERT_EQ(Ortex_ext_cardstatus(static_cast<int32_t>(i), &s), 0);
        EXPECT_EQ(s.state, c.cards[i].state) << "position " << i;
        EXPECT_EQ(s.cardId, c.cards[i].cardId) << "position " << i;
        EXPECT_EQ(Address(s), c.cards[i].address) << "position " << i;
        EXPECT_NE(std::string(s.detail).find(c.cards[i].detail), std::string::npos)
            << "position " << i << ": " << s.detail;
        // Searching for an empty string succeeds in any text, so an expected empty detail needs
        // this exact check.
        if (*c.cards[i].detail == '\0') {
            EXPECT_STREQ(s.detail, "");
        }
    }
}

// In "SameId" both cards report ID 1, and the one at position 0 is shadowed by the one at position
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CardStatus,
    ::testing::Values(
        StatusCase{
            "ZeroBar0", "unassigned.toml", 1, {{ORTEX_CARD_BAR0_UNASSIGNED, -1, "00:01.0", ""}}},
        StatusCase{
            "Bar0Above4G",
            "above_4g.toml",
            0,
            {{ORTEX_CARD_FILED, 2, "00:02.0", ""}, {ORTEX_CARD_BAR0_ABOVE_4G, -1, "00:01.0", ""}}},
        StatusCase{
            "MappingRefused",
            "unmappable.toml",
            0,
            {{ORTEX_CARD_MAP_FAILED, -1, "00:01.0", "window 0xe0000000-0xe03fffff is not inside"},
             {ORTEX_CARD_FILED, 1, "00:02.0", ""}}},
        StatusCase{"DecodingOff",
                   "decoding_off.toml",
                   1,
                   {{ORTEX_CARD_MAP_FAILED, -1, "00:01.0", "its memory decoding is off"}}},
        StatusCase{"BehindABridgeThatDoesNotForward",
                   "bridge_off.toml",
                   0,
                   {{ORTEX_CARD_FILED, 0, "00:02.0", ""},
                    {ORTEX_CARD_MAP_FAILED, -1, "01:01.0",
                     "cannot map BAR0 of the card at 0000:01:01.0: the bridge 0000:00:1c.0 above "
                     "it does not forward memory (its memory decoding is off"}}},
        StatusCase{"FifthCard",
                   "five_cards.toml",
                   0,
                   {{ORTEX_CARD_FILED, 3, "00:02.0", ""},
                    {ORTEX_CARD_FILED, 2, "00:03.0", ""},
                    {ORTEX_CARD_FILED, 1, "00:04.0", ""},
                    {ORTEX_CARD_FILED, 0, "00:05.0", ""},
                    {ORTEX_CARD_BEYOND_FOURTH, -1, "00:01.0", ""}}},
        StatusCase{
            "SameId",
            "same_id.toml",
            0,
            {{ORTEX_CARD_SHADOWED, 1, "00:01.0", ""}, {ORTEX_CARD_FILED, 1, "00:02.0", ""}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CardStatusInterface, BeforeAnOpenAndWithoutRoom) {
    simtest::UseMachine("same_id.toml");
    ASSERT_EQ(Ortex_ext_scan(), 2);
    OrtexCardStatus s{};
    s.size = sizeof s;
    ASSERT_EQ(Ortex_ext_cardstatus(1, &s), 0);
    EXPECT_EQ(s.state, ORTEX_CARD_NOT_EXAMINED);
    // The scan found two cards, so 1 is the last valid position and 2 the first refused.
    EXPECT_EQ(Ortex_ext_cardstatus(2, &s), 1) << "past the last card";
    EXPECT_EQ(Ortex_ext_cardstatus(-1, &s), 1);
    EXPECT_EQ(Ortex_ext_cardstatus(0, nullptr), 1);
    // Position 0 and the pointer are valid here, leaving the size, one byte short, as the reason
    // for the refusal.
    s.size = sizeof s - 1;
    EXPECT_EQ(Ortex_ext_cardstatus(0, &s), 1) << "no room for the structure";
    OrtexPciFunction f{};
    EXPECT_EQ(Ortex_ext_device(0, &f), 1) << "size left 0";
    f.size = sizeof f;
    EXPECT_EQ(Ortex_ext_device(0, &f), 0);
    EXPECT_EQ(f.size, sizeof f) << "the caller's size stays";
    EXPECT_EQ(f.vendorId, 0x534E);
}

}  // namespace
