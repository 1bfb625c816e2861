// SPDX-License-Identifier: MIT
// The multi-card operations through the library's exported interface, on simulated
// machines; the simulator's trace shows every register access they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ortex.h"
#include "ortex_ext.h"
#include "simulator.h"
#include "support/sim_helpers.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"

namespace {

using simtest::Access;
using simtest::AccessesSince;
using simtest::ExtraNs;
using simtest::NoDelayBoundNs;
using simtest::Sim;
using simtest::TimingSlackNs;
using simtest::UseMachine;
using simtest::Window;

// Asks the library which of the four IDs have a card. The -1 filling is neither answer, so an
// entry the call leaves unwritten fails the comparisons.
std::array<int32_t, 4> Valid() {
    std::array<int32_t, 4> valid{-1, -1, -1, -1};
    EXPECT_EQ(Ortex_getvalidid2(valid.data()), 0);
    return valid;
}

TEST(MultiCard, RefusedBeforeOpenAndAfterClose) {
    UseMachine("one_card.toml");
    EXPECT_EQ(Ortex_in2(2, 0), 1);
    EXPECT_EQ(Ortex_out2(2, 0, 0x5a), 1);
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 0, 0, 0}));

    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    EXPECT_EQ(Ortex_close2(), 0);
    // Taken after the close, so the register read made by the open does not count. The empty trace
    // is the real proof of refusal, since 1 could also be a value read from a register.
    const uint64_t mark = Sim().TraceNext();
    EXPECT_EQ(Ortex_in2(2, 0), 1);
    EXPECT_EQ(Ortex_out2(2, 0, 0x5a), 1);
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(AccessesSince(mark).empty()) << "nothing is accessed";
    EXPECT_EQ(Ortex_getvalidid2(nullptr), 1) << "nowhere to write";
}

// The open reads register 6 once, at byte offset 6 * 4 = 24, and the value 0xF7 puts the card in
// slot 2 although it is the first and only card found.
TEST(MultiCard, ACardIsFiledUnderTheIdItReports) {
    UseMachine("one_card.toml");
    const uint64_t mark = 0;
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(AccessesSince(mark), (std::vector<Access>{{0, 24, false, 0xF7}}))
        << "one read of register 6";
    OrtexCardInfo info{};
    // The caller states the size of its record before the call, as is done for each record passed
    // to the extension interface here.
    info.size = sizeof info;
    ASSERT_EQ(Ortex_ext_card(2, &info), 0);
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.deviceId, 0x0101);
    EXPECT_EQ(info.bus, 0);
    EXPECT_EQ(info.device, 1);
    EXPECT_EQ(info.function, 0);
    EXPECT_EQ(info.bar0, 0xfd000000u);
    // An ID from 0 to 3 without a card still succeeds and reports valid as 0; ID 4 is out of range
    // and fails.
    ASSERT_EQ(Ortex_ext_card(0, &info), 0);
    EXPECT_EQ(info.valid, 0);
    EXPECT_EQ(Ortex_ext_card(4, &info), 1);
}

// The byte offset is 4 * (register modulo 256): register 257 becomes 1 and is accessed at offset
// 4, and 256 + 5 becomes 5 at offset 20.
TEST(MultiCard, EachCallIsOneByteAccessAtFourTimesTheRegister) {
    UseMachine("one_card.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    const uint64_t mark = Sim().TraceNext();
    EXPECT_EQ(Ortex_out2(2, 6, 0x00), 0);    // every port an output
    EXPECT_EQ(Ortex_out2(2, 257, 0x33), 0);  // register 1: taken modulo 256
    EXPECT_EQ(Ortex_in2(2, 1), 0x33);
    EXPECT_EQ(Ortex_out2(2, 5, 0x1A5), 0);  // the low 8 bits
    EXPECT_EQ(Ortex_in2(2, 256 + 5), 0xA5);
    // Register 6 was written as 0x00 but reads back as 0x80, because the card mixes its ID into
    // the value.
    EXPECT_EQ(Ortex_in2(2, 6), 0x80) << "outputs, ID 2";
    EXPECT_EQ(Ortex_in2(2, 255), 1) << "the control register is refused";
    // The modulo comes before the check: 511 becomes 255 and is refused like the control register
    // itself.
    EXPECT_EQ(Ortex_out2(2, 511, 0xC0), 1);
    EXPECT_EQ(Ortex_in2(4, 0), 1) << "no such ID";
    EXPECT_EQ(Ortex_in2(-1, 0), 1);
    EXPECT_EQ(Ortex_out2(0, 0, 0), 1) << "no card with ID 0";
    // The whole list is compared, so an access made by one of the refused calls would fail the
    // test as well.
    EXPECT_EQ(AccessesSince(mark), (std::vector<Access>{{0, 24, true, 0x00},
                                                        {0, 4, true, 0x33},
                                                        {0, 4, false, 0x33},
                                                        {0, 20, true, 0xA5},
                                                        {0, 20, false, 0xA5},
                                                        {0, 24, false, 0x80}}));
}

// The card numbers in the trace are the simulator's, not the IDs: number 1 is the 0101 card with
// ID 0, and number 0 is the 494f card with ID 1. Reading 0x77 files a card under ID 0, and 0x7F
// under ID 1, so the second open fills the same slots again.
TEST(MultiCard, ASecondOpenWithoutCloseKeepsTheSlots) {
    UseMachine("both_kinds.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    const uint64_t mark = Sim().TraceNext();
    EXPECT_EQ(Ortex_open2(), 0);
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{1, 1, 0, 0}));
    EXPECT_EQ(AccessesSince(mark),
              (std::vector<Access>{{1, 24, false, 0x77}, {0, 24, false, 0x7F}}))
        << "both cards are read again, 0101 first";
}

TEST(MultiCard, OnlyTheFirstFourCardsInDeviceOrderAreExamined) {
    UseMachine("five_cards.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{1, 1, 1, 1}));
    for (const Access& a : AccessesSince(0)) EXPECT_NE(a.card, 0u) << "the 494f card comes fifth";
    OrtexCardInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(Ortex_ext_card(0, &info), 0);
    EXPECT_EQ(info.device, 5) << "ID 0 is the 0101 card at 00:05.0";
}

// Both cards report ID 1, and the second one filed replaces the first in the slot, without an
// error from the open.
TEST(MultiCard, OfTwoCardsWithOneIdTheLaterWins) {
    UseMachine("same_id.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 1, 0, 0}));
    OrtexCardInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(Ortex_ext_card(1, &info), 0);
    EXPECT_EQ(info.device, 2);
    const uint64_t mark = Sim().TraceNext();
    // One read through the slot shows that its window, not just its address, belongs to the later
    // card, number 1 in the trace.
    Ortex_in2(1, 0);
    const std::vector<Access> accesses = AccessesSince(mark);
    ASSERT_EQ(accesses.size(), 1u);
    EXPECT_EQ(accesses[0].card, 1u);
}

// One filed card is enough for the open to return 0. The failed card leaves no trace because its
// ID register can be read only through a mapped window.
TEST(MultiCard, ACardThatCannotBeMappedIsNotFiled) {
    UseMachine("unmappable.toml");
    ASSERT_EQ(Ortex_open2(), 0) << "the other card opens";
    EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 1, 0, 0}));
    for (const Access& a : AccessesSince(0)) EXPECT_EQ(a.card, 1u) << "never read";
}

// A card without a window cannot report its ID, so no slot is filled, no register is read and the
// open returns 1.
TEST(MultiCard, WithNoCardOpenedOpenReturnsOne) {
    const struct {
        const char* machine;
        const char* why;
    } cases[] = {{"unassigned.toml", "BAR0 zero: not mapped"}};
    for (const auto& c : cases) {
        UseMachine(c.machine);
        EXPECT_EQ(Ortex_open2(), 1) << c.why;
        EXPECT_EQ(Valid(), (std::array<int32_t, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(AccessesSince(0).empty());
    }
}

// Every access to the 494f card waits, whichever card the device search found last;
// while that is the 494f card, so do the 0101 card's.
TEST(MultiCard, A494fCardAlwaysGetsItsDelay) {
    UseMachine("both_kinds.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    // Both cards get all ports set as outputs before the timing starts, so the measured writes go
    // to output registers.
    Ortex_out2(0, 6, 0x00);
    Ortex_out2(1, 6, 0x00);
    // Indexed by card ID: the 0101 card's window of 0x400000 bytes comes first, then the 494f
    // card's of 0x400 bytes.
    uint8_t* const windows[] = {Window(0x400000, 0xfd000000), Window(0x400, 0xfebff000)};
    const struct {
        const char* what;
        int32_t index;  // the card Ortex_open opens first; -1: none
        bool kind1Waits;
    } cases[] = {
        {"Ortex_open2 found the 494f card last", -1, true},
        {"Ortex_open(0) found the 0101 card last", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.index >= 0) {
            // The search behind this open sets the device kind to 1, which ends the wait for the
            // 0101 card; with -1 the kind left by Ortex_open2 stays in force.
            ASSERT_EQ(Ortex_open(c.index), 0);
        }
        for (const int32_t id : {0, 1}) {
            SCOPED_TRACE(id);
            ASSERT_NE(windows[id], nullptr);
            uint8_t* reg = windows[id] + 4 * 2;
            // The library call is measured against a direct access to the same register, so the
            // limits below apply to the time the library adds.
            const int64_t read = ExtraNs([&] { Ortex_in2(id, 2); }, [&] { MmioRead8(reg); });
            const int64_t write =
                ExtraNs([&] { Ortex_out2(id, 2, 0x5a); }, [&] { MmioWrite8(reg, 0x5a); });
            // Register 255 is refused after the window has been switched, so Ortex_in below goes
            // to this card with nothing added to the trace.
            Ortex_in2(id, 255);  // the card is current, without an access
            const int64_t single = ExtraNs([] { Ortex_in(2); }, [&] { MmioRead8(reg); });
            // The 494f card has to wait in both cases, the 0101 card only in the first. The lower
            // limit is 250 ns under the full 1000 ns, less the allowed slack.
            if (id == 1 || c.kind1Waits) {
                EXPECT_GE(read, 750 - TimingSlackNs()) << "1 us after a read";
                EXPECT_GE(write, 750 - TimingSlackNs()) << "1 us after a write";
                EXPECT_GE(single, 750 - TimingSlackNs()) << "the current window's card decides too";
            } else {
                EXPECT_LT(read, NoDelayBoundNs());
                EXPECT_LT(write, NoDelayBoundNs());
                EXPECT_LT(single, NoDelayBoundNs());
            }
        }
        // The direct accesses above came too soon on purpose; the library's never do.
        const uint64_t violations = Sim().Card(0).counters.violations;
        const uint64_t mark = Sim().TraceNext();
        // Each round writes and reads the 494f card and then reads the 0101 card, so the current
        // window keeps changing. Three accesses in 100 rounds give the 300 expected below.
        for (int i = 0; i < 100; ++i) {
            Ortex_out2(1, i % 3, i);
            Ortex_in2(1, i % 3);
            Ortex_in2(0, 0);
        }
        EXPECT_EQ(Sim().Trace(mark).size(), 300u);
        // The counter is compared with its value before the loop and not with zero, since the
        // direct accesses have already raised it.
        EXPECT_EQ(Sim().Card(0).counters.violations, violations)
            << "the 494f card always had its gap";
    }
}

// With a single 0101 card, the card addressed and the card found last are both of the kind without
// a delay. A 1 us wait would add about 1000 ns, well over the 250 allowed.
TEST(MultiCard, A0101CardAloneHasNoDelay) {
    UseMachine("one_card.toml");
    ASSERT_EQ(Ortex_open2(), 0) << ZynDrvXLastError();
    uint8_t* reg = Window(0x400000, 0xfd000000) + 4 * 2;
    EXPECT_LT(ExtraNs([] { Ortex_in2(2, 2); }, [&] { MmioRead8(reg); }), 250);
    EXPECT_LT(ExtraNs([] { Ortex_out2(2, 2, 1); }, [&] { MmioWrite8(reg, 1); }), 250);
}

}  // namespace
