// SPDX-License-Identifier: MIT
// What the card operations leave in the library's process-wide state.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <limits>
#include <string>

#include "card_table.h"
#include "library_state.h"
#include "ortex.h"
#include "os_services.h"

using ortex::g_state;

namespace {

// Microseconds per tick of this platform's counter: 0.001 on Linux, 0.1 on Windows.
double UsPerTick() {
    int64_t frequency = 0;
    OsQueryPerformanceFrequency(frequency);
    // The frequency is cut to its low 32 bits before the division: 1,000,000,000 ticks per second
    // give 0.001, and 10,000,000 give 0.1.
    return 1000000.0 / static_cast<double>(static_cast<uint32_t>(frequency));
}

// Selects a simulated machine through the environment, replacing earlier values, so it has to run
// before the open that should see that machine.
void UseMachine(const char* name) {
    ::setenv("TARVEX_SIM", (std::string(TARVEX_CARDLIB_MACHINES "/") + name).c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
}

// Reads the state as loading leaves it, so no open may have run earlier in the same process.
TEST(CardTable, EmptyWhenLoaded) {
    for (const CardSlot& slot : g_state.cardTable) {
        EXPECT_EQ(slot.device, nullptr);
        EXPECT_EQ(slot.base, nullptr);
        EXPECT_EQ(slot.valid, 0);
        EXPECT_EQ(slot.kind, 0);
    }
    EXPECT_EQ(g_state.curBase, nullptr);
    EXPECT_EQ(g_state.curKind, 0);
    EXPECT_EQ(g_state.devKind, 0);
    EXPECT_EQ(g_state.usPerTick, 0.0);
    // The write delay starts at 1.0, unlike the zeroed fields around it.
    EXPECT_EQ(g_state.wr2wrDelay, 1.0);
}

TEST(CardTable, CurrentWindowFollowsTheAccesses) {
    UseMachine("both_kinds.toml");
    ASSERT_EQ(Ortex_open2(), 0);
    EXPECT_EQ(g_state.curBase, g_state.cardTable[1].base)
        << "the last card mapped: the 494f card, ID 1";
    EXPECT_EQ(g_state.curKind, 2);
    EXPECT_EQ(g_state.cardTable[0].kind, 1) << "each slot keeps its card's kind";
    EXPECT_EQ(g_state.cardTable[1].kind, 2);
    // The request still describes the last mapping made, here the 494f card's window of 0x400
    // bytes.
    EXPECT_EQ(g_state.mapRequest.length, 0x400u);
    EXPECT_EQ(g_state.mapRequest.physAddr, 0xfebff000u);
    EXPECT_EQ(g_state.usPerTick, UsPerTick());

    Ortex_in2(0, 0);
    EXPECT_EQ(g_state.curBase, g_state.cardTable[0].base);
    EXPECT_EQ(g_state.curKind, 1) << "the 0101 card, ID 0";
    EXPECT_EQ(Ortex_in2(1, 255), 1);
    EXPECT_EQ(g_state.curBase, g_state.cardTable[1].base) << "set before the register is refused";
    // ID 2 names a slot without a card and ID 9 lies outside the four slots; both are refused
    // before the current window is switched.
    EXPECT_EQ(Ortex_out2(2, 0, 0), 1);
    EXPECT_EQ(Ortex_in2(9, 0), 1);
    EXPECT_EQ(g_state.curBase, g_state.cardTable[1].base) << "unchanged by an ID without a card";

    EXPECT_EQ(Ortex_close2(), 0);
    EXPECT_EQ(g_state.curBase, nullptr);
    EXPECT_EQ(g_state.curKind, 0);
    EXPECT_EQ(g_state.devKind, 2) << "close keeps the kind";
    EXPECT_EQ(g_state.usPerTick, UsPerTick());
}

// The 494f card sits at 00:01.0, ahead of the others on the bus, yet gets index 4. Index 0 is the
// 0101 card in device 2, whose devfn is 8 * (0 + 2) = 16.
TEST(CardTable, FindCardCountsEvery0101CardBeforeAny494fCard) {
    UseMachine("five_cards.toml");
    ASSERT_EQ(Ortex_open2(), 0);
    for (int i = 0; i < 4; ++i) {
        const DeviceRecord* d = FindCard(i);
        ASSERT_NE(d, nullptr) << i;
        EXPECT_EQ(d->devfn, static_cast<uint32_t>(8 * (i + 2)));
        EXPECT_EQ(g_state.devKind, 1);
    }
    const DeviceRecord* fifth = FindCard(4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->devfn, 8u);
    EXPECT_EQ(g_state.devKind, 2);
    // 7 is the number of neither kind, so finding it again shows that the failed search wrote
    // nothing.
    g_state.devKind = 7;
    EXPECT_EQ(FindCard(5), nullptr);
    EXPECT_EQ(g_state.devKind, 7) << "no card found keeps the kind";
}

TEST(CardTable, WaitMicrosecondsNeverReturnsEarly) {
    // No open runs in this test to set the factor, which is 0.0 after loading, so the value for a
    // nanosecond counter is stored by hand.
    g_state.usPerTick = 0.001;
    for (double d : {0.5, 1.0, 2.5, 20.0}) {
        timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        WaitMicroseconds(d);
        clock_gettime(CLOCK_MONOTONIC, &end);
        // The nanosecond difference can be negative and the seconds make up for it: from 1.9 s to
        // 2.1 s is 1,000,000 - 800,000 = 200,000 us.
        const double elapsedUs = static_cast<double>(end.tv_sec - start.tv_sec) * 1e6 +
                                 static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e3;
        EXPECT_GE(elapsedUs, d);
    }
    // Zero and negative waits have no time to check; the test passes when both calls return.
    WaitMicroseconds(0.0);
    WaitMicroseconds(-3.0);
}

}  // namespace

namespace {

// The index counts cards in the order FindCard uses, and each successful open replaces the current
// window without a close in between.
TEST(CardTable, SingleCardOpenSetsTheKindOfTheCardItFinds) {
    UseMachine("both_kinds.toml");
    EXPECT_EQ(Ortex_open(0), 0);
    EXPECT_EQ(g_state.devKind, 1);
    EXPECT_EQ(Ortex_open(1), 0);
    EXPECT_EQ(g_state.devKind, 2);
    uint8_t* current = g_state.curBase;
    EXPECT_EQ(Ortex_open(2), 1);
    EXPECT_EQ(g_state.devKind, 2);
    EXPECT_EQ(g_state.curBase, current) << "no card: nothing changes";
    EXPECT_EQ(g_state.cardTable[0].valid, 0) << "the card table is not touched";
    EXPECT_EQ(Ortex_close(), 0);
    EXPECT_EQ(g_state.curBase, nullptr);
}

TEST(CardTable, AnUnassignedBar0FailsTheSingleCardOpen) {
    UseMachine("unassigned.toml");
    // 2 stands for a card that was found but could not be mapped, while 1 means that the index has
    // no card.
    EXPECT_EQ(Ortex_open(0), 2);
    EXPECT_EQ(g_state.curBase, nullptr);
}

// The cases share one state and depend on their order: a refused value shows up as the one taken
// before it. The limit of 1e6 us is itself accepted, and -1.0 is stored as given, while both
// infinities and NaN are refused.
TEST(CardTable, WriteDelayTakesValuesUpToOneSecond) {
    const struct {
        double delay;
        double taken;  // g_state.wr2wrDelay afterwards
    } cases[] = {
        {2.5, 2.5},
        {std::numeric_limits<double>::infinity(), 2.5},
        {std::numeric_limits<double>::quiet_NaN(), 2.5},
        {1e300, 2.5},
        {1e6 + 1, 2.5},
        {1e6, 1e6},
        {-1.0, -1.0},
        {-std::numeric_limits<double>::infinity(), -1.0},
    };
    for (const auto& c : cases) {
        // The result is 0 for refused values too, so the stored delay is what tells the two apart.
        EXPECT_EQ(Ortex_setwr2wrdly(c.delay), 0);
        EXPECT_EQ(g_state.wr2wrDelay, c.taken) << c.delay;
    }
}

}  // namespace
