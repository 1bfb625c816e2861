// SPDX-License-Identifier: MIT
// The single-card operations through the library's exported interface, on
// simulated machines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "ortex.h"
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

// both_kinds.toml: file card 0 is the 494f card (ID 1), file card 1 the 0101 card (ID 0).
constexpr uint32_t k494f = 0;
// The card field of a traced access is this position in the machine file, which runs opposite to
// the index that Ortex_open takes: index 0 reaches file card 1.
constexpr uint32_t k0101 = 1;

// Without a current card, accesses and commands return 1, while closing succeeds with nothing
// open. For Ortex_in, 1 is also a possible register value, so the result alone does not tell a
// failure from data.
TEST(SingleCard, NothingIsReachedBeforeAnOpen) {
    UseMachine("both_kinds.toml");
    EXPECT_EQ(Ortex_sts(), 1);
    EXPECT_EQ(Ortex_in(0), 1);
    EXPECT_EQ(Ortex_out(0, 0), 1);
    for (auto command : {Ortex_srst, Ortex_enint, Ortex_disint, Ortex_ackint})
        EXPECT_EQ(command(), 1);
    EXPECT_EQ(Ortex_close(), 0);
}

// Indexes run over both kinds of card, the 0101 kind first, whatever their order in the machine
// file. An index past the end or below zero returns 1.
TEST(SingleCard, OpenCountsThe0101CardsFirst) {
    UseMachine("both_kinds.toml");
    ASSERT_EQ(InitializeZynDrvX(), 1);  // the simulated machine, for its trace
    const struct {
        int32_t index;
        int32_t result;
        uint32_t card;
    } cases[] = {{0, 0, k0101}, {1, 0, k494f}, {2, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The mark is taken before the open, so an access made by the open itself would show up in
        // the trace.
        const uint64_t mark = Sim().TraceNext();
        EXPECT_EQ(Ortex_open(c.index), c.result);
        if (c.result != 0) continue;
        EXPECT_TRUE(AccessesSince(mark).empty()) << "the card ID is not read";
        // Registers lie four bytes apart, so register 6 is traced at offset 24 and register 1 at
        // offset 4. Index 257 wraps to 1, and 511 wraps to 255, the control register, which is
        // refused.
        Ortex_out(6, 0x00);
        Ortex_out(1, 0x42);
        EXPECT_EQ(Ortex_in(257), 0x42) << "register 1, modulo 256";
        EXPECT_EQ(Ortex_in(255), 1) << "the control register only through the commands";
        EXPECT_EQ(Ortex_out(511, 0), 1);
        // Three accesses for five calls: the two refused ones must return 1 without touching the
        // card.
        EXPECT_EQ(AccessesSince(mark), (std::vector<Access>{{c.card, 24, true, 0x00},
                                                            {c.card, 4, true, 0x42},
                                                            {c.card, 4, false, 0x42}}));
    }
    EXPECT_EQ(Ortex_close(), 0);
    EXPECT_EQ(Ortex_in(0), 1);
}

// With five cards the indexes are 0 to 4. The failed open comes first, so the read after it shows
// that no card became current.
TEST(SingleCard, OpenPastTheLastCardFindsNone) {
    UseMachine("five_cards.toml");
    EXPECT_EQ(Ortex_open(5), 1);
    EXPECT_EQ(Ortex_in(0), 1) << "nothing was opened";
    EXPECT_EQ(Ortex_open(4), 0) << "the fifth card, the 494f card";
}

struct CurrentCase {
    const char* name;
    const char* machine;
    uint32_t card;  // in the machine file
    const char* why;
};

void PrintTo(const CurrentCase& c, std::ostream* os) {
    *os << c.name;
}

// One machine per process: each case is a test of its own.
class AfterOpen2 : public ::testing::TestWithParam<CurrentCase> {};

// Ortex_open2 maps several cards, and the single-card calls then act on one of them. Which one is
// learned from the trace of a single write, not from a return value.
TEST_P(AfterOpen2, TheLastCardMappedIsCurrent) {
    const CurrentCase& c = GetParam();
    UseMachine(c.machine);
    ASSERT_EQ(Ortex_open2(), 0);
    const uint64_t mark = Sim().TraceNext();
    EXPECT_EQ(Ortex_out(0, 0x11), 0);
    EXPECT_EQ(AccessesSince(mark), (std::vector<Access>{{c.card, 0, true, 0x11}})) << c.why;
}

// In the second machine Ortex_open2 still returns 0, and the card that could not be mapped must
// not displace the one mapped before it.
INSTANTIATE_TEST_SUITE_P(
    Machines, AfterOpen2,
    ::testing::Values(CurrentCase{"FifthCardNotExamined", "five_cards.toml", 4,
                                  "the fourth 0101 card, 00:05.0, whatever its ID"},
                      CurrentCase{"LastCardNotMapped", "last_unmappable.toml", 0,
                                  "the 0101 card: the 494f card after it could not be mapped"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SingleCard, CommandsReachTheCardTheLastMultiCardAccessReached) {
    UseMachine("one_card.toml");
    ASSERT_EQ(Ortex_open2(), 0);
    // The multi-card calls name the card by its ID, 2 here, while the trace below names the same
    // card by its position in the machine file, 0.
    Ortex_out2(2, 6, 0x00);
    Ortex_out2(2, 0, 0x55);
    Ortex_in2(2, 255);  // refused, but the card is current
    const uint64_t mark = Sim().TraceNext();
    EXPECT_EQ(Ortex_enint(), 0);
    EXPECT_EQ(Ortex_sts(), 0x01);
    EXPECT_EQ(Ortex_ackint(), 0);
    EXPECT_EQ(Ortex_disint(), 0);
    EXPECT_EQ(Ortex_srst(), 0);
    // The control register is number 255, hence offset 255 * 4 = 1020. The entries follow the
    // calls above, each making exactly one access; the status query is the only read.
    EXPECT_EQ(AccessesSince(mark), (std::vector<Access>{{0, 1020, true, 0x0C},
                                                        {0, 1020, false, 0x01},
                                                        {0, 1020, true, 0x03},
                                                        {0, 1020, true, 0x08},
                                                        {0, 1020, true, 0xC0}}));
    // The write of 0x55 above gives the reset something to undo: latch 0 has to be back at 0.
    EXPECT_EQ(Sim().Card(0).direction, 0xF7) << "reset: every port an input";
    EXPECT_EQ(Sim().Card(0).latches[0], 0x00);
    Ortex_close2();
    EXPECT_EQ(Ortex_srst(), 1) << "close2 clears the current window";
}

TEST(SingleCard, TheWriteDelayIsSetForEveryLaterWrite) {
    UseMachine("both_kinds.toml");
    ASSERT_EQ(Ortex_open(1), 0);
    Ortex_out(6, 0x00);
    // A raw pointer to register 2 of the opened card, at byte offset 8. Direct accesses through it
    // are the baseline, so ExtraNs yields what the library adds and not the cost of the access.
    uint8_t* reg = Window(0x400, 0xfebff000) + 4 * 2;
    const auto write = [] { Ortex_out(2, 0x5a); };
    const auto read = [] { Ortex_in(2); };
    const auto rawWrite = [reg] { MmioWrite8(reg, 0x5a); };
    const auto rawRead = [reg] { MmioRead8(reg); };
    const int64_t slack = TimingSlackNs();

    EXPECT_EQ(Ortex_setwr2wrdly(2.5), 0);
    // The delay is given in microseconds: 2.5 is 2500 ns, and the bound leaves 250 ns plus the
    // measured slack for timing noise.
    EXPECT_GE(ExtraNs(write, rawWrite), 2250 - slack);
    EXPECT_LT(ExtraNs(read, rawRead), 2000 + slack) << "reads keep 1 us";
    EXPECT_EQ(Ortex_setwr2wrdly(0.0), 0);
    EXPECT_LT(ExtraNs(write, rawWrite), NoDelayBoundNs());
    EXPECT_GE(ExtraNs(read, rawRead), 750 - slack);
    EXPECT_LT(ExtraNs([] { Ortex_sts(); }, rawRead), NoDelayBoundNs())
        << "no delay after the commands";
    // The delay is 0 at this point. Each of these values is answered with 0 like a good one but
    // leaves the old delay in force, so the writes must stay fast.
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan(""), 1e300}) {
        EXPECT_EQ(Ortex_setwr2wrdly(bad), 0);
        EXPECT_LT(ExtraNs(write, rawWrite), NoDelayBoundNs()) << bad << " is not taken";
    }
    EXPECT_EQ(Ortex_setwr2wrdly(-3.0), 0);
    EXPECT_LT(ExtraNs(write, rawWrite), NoDelayBoundNs()) << "a negative delay acts as none";
}

// A successful query prints a line as well as filling both numbers. A null pointer for either one
// returns 1 and must print nothing, so the arguments are checked before the output.
TEST(SingleCard, VersionQuery) {
    int32_t major = 0, minor = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Ortex_LibVersion(&major, &minor), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Veltrane ORTEX DLL V1.01\n");
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Ortex_LibVersion(nullptr, &minor), 1);
    EXPECT_EQ(Ortex_LibVersion(&major, nullptr), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
