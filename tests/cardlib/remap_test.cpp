// SPDX-License-Identifier: MIT
// A card whose mapping fails at a later open, on a fake sysfs tree whose card turns
// its memory decoding off between the opens: the old window no longer reaches it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ortex.h"
#include "ortex_ext.h"
#include "support/fake_sysfs.h"

namespace {

std::array<int32_t, 4> Valid() {
    std::array<int32_t, 4> valid{-1, -1, -1, -1};
    EXPECT_EQ(Ortex_getvalidid2(valid.data()), 0);
    return valid;
}

TEST(Remap, ACardWhoseMappingFailsAtALaterOpenIsNotReachable) {
    fake::FakeSysfs sys;
    sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000);
    fake::Function& card = sys.Add("00:01.0").Ids(0x534e, 0x0101).MemBar(0, 0xfe000000, 0x400000);
    sys.Use();

    ASSERT_EQ(Ortex_open2(), 0);
    ASSERT_EQ(Valid(), (std::array<int32_t, 4>{1, 0, 0, 0}));
    ASSERT_EQ(Ortex_out2(0, 0, 0x5a), 0);
    ASSERT_EQ(Ortex_in2(0, 0), 0x5a);
    ASSERT_EQ(Ortex_in(0), 0x5a) << "the card is current";

    card.Command(0);
    EXPECT_EQ(Ortex_open2(), 1) << "no card is filed";
    OrtexCardStatus s{};
    s.size = sizeof s;
    ASSERT_EQ(Ortex_ext_cardstatus(0, &s), 0);
    EXPECT_EQ(s.state, ORTEX_CARD_MAP_FAILED);
    EXPECT_NE(std::string(s.detail).find("memory decoding is off"), std::string::npos) << s.detail;
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    OrtexCardInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(Ortex_ext_card(0, &info), 0);
    EXPECT_EQ(info.valid, 0);
    EXPECT_EQ(Ortex_in2(0, 0), 1) << "as for an absent card";
    EXPECT_EQ(Ortex_out2(0, 0, 0xa5), 1);
    EXPECT_EQ(Ortex_in(0), 1) << "nor is it current";
    EXPECT_EQ(sys.File("00:01.0", "resource0")[0], 0x5a) << "nothing was written";
}

}  // namespace
