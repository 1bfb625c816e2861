// SPDX-License-Identifier: MIT
// Simulated cards as software sees them: windows mapped through the driver layer,
// every access through the byte primitives of card/include/tarvex_mmio.h.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "simulator.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"
#include "zyndrvx_ext.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/resource.h>
#endif

namespace {

// The same index picks the entry of kCards, the mapped window and the simulator's card, so these
// three orders must agree.
constexpr size_t kLoopCard = 0;    // 0101, ID 2, loopback cable
constexpr size_t kLevelsCard = 1;  // 494f, ID 1, fixed levels, 20 us write gap
constexpr size_t kFastCard = 2;    // 494f, ID 3, default gaps

struct CardAt {
    uint64_t bar0;
    uint64_t length;
};
// A length of 0x400 holds exactly 256 registers at 4 bytes each.
constexpr CardAt kCards[] = {{0xfd000000, 0x400000}, {0xfdfff000, 0x400}, {0xfdffe000, 0x400}};

class SimCard : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the machine
    // and the windows without checking them again.
    void SetUp() override {
        ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
        ::setenv("TARVEX_SIM_STATE", "private", 1);
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
        // Asked for only after the driver layer has started, since that call loads the machine
        // named in the environment.
        machine = tarvexsim::Machine::Active();
        ASSERT_NE(machine, nullptr);
        for (const CardAt& c : kCards) {
            const MapRequest request{c.length, c.bar0};
            // Pushed in the order of kCards, which is what makes windows[kLevelsCard] the window
            // of that card.
            windows.push_back(MapPhysToLin(&request));
            ASSERT_NE(windows.back(), nullptr) << ZynDrvXLastError();
        }
    }

    // Registers lie 4 bytes apart and only the first byte of each is used: register 6 is at offset
    // 24, register 255 at offset 1020.
    uint8_t Read(size_t card, uint32_t reg) { return MmioRead8(windows[card] + 4 * reg); }
    void Write(size_t card, uint32_t reg, uint8_t v) { MmioWrite8(windows[card] + 4 * reg, v); }

    tarvexsim::Machine* machine = nullptr;
    std::vector<uint8_t*> windows;
};

TEST_F(SimCard, IdBitsAreSetOnTheCardAndIgnoreWrites) {
    // The ID shows in two separate bits of register 6: its low bit in bit 3 and its high bit in
    // bit 7. ID 1 gives 0x08, ID 2 gives 0x80 and ID 3 gives 0x88.
    const struct {
        size_t card;
        uint8_t id;
    } cards[] = {{kLoopCard, 0x80}, {kLevelsCard, 0x08}, {kFastCard, 0x88}};
    for (const auto& c : cards) {
        EXPECT_EQ(Read(c.card, 6), 0x77 | c.id) << "power-on: every port input";
        for (int v = 0; v < 256; ++v) {
            Write(c.card, 6, static_cast<uint8_t>(v));
            // The mask 0x77 keeps the six direction bits and the two bits beside them that just
            // store what is written. Writing 0x08 to the loop card reads back as 0x80: the written
            // bit 3 is dropped and the card's own bit 7 stays.
            ASSERT_EQ(Read(c.card, 6), (v & 0x77) | c.id) << "written " << v;
        }
    }
}

TEST_F(SimCard, PortsReadTheirLatchOrTheirInputLines) {
    struct Step {
        const char* what;
        size_t card;
        uint8_t direction;  // register 6
        uint32_t writeReg;  // 0xFF: none
        uint8_t writeValue;
        std::vector<uint8_t> expect;  // what ports 0..5 read afterwards
    };
    // Steps build on each other, because latches keep their values from one step to the next: the
    // 0x3c written in the second step is read again in the third. A set direction bit means input;
    // bits 0 to 2 belong to ports 0 to 2 and bits 4 to 6 to ports 3 to 5, so 0x41 makes ports 0
    // and 5 inputs. The cable joins port 0 to 3, 1 to 4 and 2 to 5.
    const Step steps[] = {
        {"power-on inputs read the fixed levels",
         kLevelsCard,
         0x77,
         0xFF,
         0,
         {0x5a, 0xa5, 0x0f, 0xff, 0x00, 0x81}},
        {"outputs read back their latches",
         kLevelsCard,
         0x00,
         2,
         0x3c,
         {0x00, 0x00, 0x3c, 0x00, 0x00, 0x00}},
        {"each direction bit sets one port",
         kLevelsCard,
         0x41,
         0xFF,
         0,
         {0x5a, 0x00, 0x3c, 0x00, 0x00, 0x81}},
        {"undriven loopback lines are pulled high",
         kLoopCard,
         0x77,
         0xFF,
         0,
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"J6 drives J8 through the cable",
         kLoopCard,
         0x70,
         0,
         0x5a,
         {0x5a, 0x00, 0x00, 0x5a, 0x00, 0x00}},
        {"J8 drives J6 through the cable",
         kLoopCard,
         0x07,
         4,
         0xc3,
         {0x00, 0xc3, 0x00, 0x00, 0xc3, 0x00}},
        {"both sides driving read their own latches",
         kLoopCard,
         0x00,
         1,
         0x11,
         {0x5a, 0x11, 0x00, 0x00, 0xc3, 0x00}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Write(s.card, 6, s.direction);
        if (s.writeReg != 0xFF) Write(s.card, s.writeReg, s.writeValue);
        for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(Read(s.card, p), s.expect[p]) << "port " << p;
    }
}

TEST_F(SimCard, ResetMakesEveryPortAnInputAndClearsTheLatches) {
    Write(kLoopCard, 6, 0x00);
    for (uint32_t p = 0; p < 6; ++p) Write(kLoopCard, p, static_cast<uint8_t>(0xA0 + p));
    // Enables the interrupt first, so that the zero status read after the reset shows the enable
    // being cleared and not merely never set.
    Write(kLoopCard, 255, 0x0C);
    Write(kLoopCard, 255, 0xC0);
    // 0x77 for six input ports, with the ID bit 0x80 that a reset leaves alone.
    EXPECT_EQ(Read(kLoopCard, 6), 0xF7);
    EXPECT_EQ(Read(kLoopCard, 255), 0x00) << "interrupt disabled";
    // Latches can be read only on output ports. Back as outputs, the ports would show 0xA0 to 0xA5
    // if the reset had kept them.
    Write(kLoopCard, 6, 0x00);
    for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(Read(kLoopCard, p), 0x00) << "port " << p;
}

TEST_F(SimCard, StatusShowsEnableAndChangedInputs) {
    struct Step {
        const char* what;
        uint32_t reg;
        uint8_t value;
        uint8_t status;
    };
    // Bit 0 of the status is the enable and bit 1 a changed input; bit 2 joins them when the
    // change comes while enabled, hence 0x07 against 0x02 for a change while disabled. Writing
    // 0x03 clears the change bits but leaves the enable, so 0x07 becomes 0x01. In the first step
    // the lines of J8 fall from the pulled-up 0xff to the zero latches of J6, which counts as a
    // change.
    const Step steps[] = {
        {"J6 becomes an output and pulls J8's lines to its latches", 6, 0x70, 0x02},
        {"acknowledge", 255, 0x03, 0x00},
        {"enable", 255, 0x0C, 0x01},
        {"J6 port A drives new levels onto J8 port A", 0, 0x5a, 0x07},
        {"acknowledge", 255, 0x03, 0x01},
        {"the same levels again are no change", 0, 0x5a, 0x01},
        {"disable", 255, 0x08, 0x00},
        {"a change while disabled", 1, 0x01, 0x02},
        {"acknowledge while disabled", 255, 0x03, 0x00},
    };
    for (const Step& s : steps) {
        Write(kLoopCard, s.reg, s.value);
        EXPECT_EQ(Read(kLoopCard, 255), s.status) << s.what;
    }
    // Ports 0 to 2 turn into outputs while ports 3 to 5 stay inputs at their fixed levels, so
    // nothing is flagged.
    Write(kLevelsCard, 6, 0x70);
    EXPECT_EQ(Read(kLevelsCard, 255), 0x00) << "a direction change that moves no input line";
    // Ports 3 to 5 held 0xff, 0x00 and 0x81, so only the middle value is new: one bit moving on
    // port 4 is enough to set the change bit.
    ASSERT_TRUE(machine->SetInputs(kLevelsCard, 2, {0xff, 0x01, 0x81}));
    EXPECT_EQ(Read(kLevelsCard, 255), 0x02) << "new levels on an input port";
    EXPECT_EQ(Read(kLevelsCard, 4), 0x01);
}

TEST_F(SimCard, OffsetsThatAreNoRegisterReadHighAndAreCounted) {
    Write(kFastCard, 6, 0x00);
    // A value other than 0x00 and 0xFF, so that neither a stray store of zero reaching this latch
    // nor a load that reads high could pass for it.
    Write(kFastCard, 0, 0x42);
    const uint64_t strayBefore = machine->Card(kFastCard).counters.stray;
    // Offsets 1 to 3 fall between registers 0 and 1, 28 and 1016 are the places of registers 7 and
    // 254, and 1021 and 1023 lie behind the first byte of register 255.
    const uint32_t offsets[] = {1, 2, 3, 28, 1016, 1021, 1023};
    for (uint32_t offset : offsets) {
        EXPECT_EQ(MmioRead8(windows[kFastCard] + offset), 0xFF) << offset;
        MmioWrite8(windows[kFastCard] + offset, 0x00);
    }
    EXPECT_EQ(Read(kFastCard, 0), 0x42) << "stray stores change nothing";
    // One load and one store per offset: 7 offsets add 14 to the count.
    EXPECT_EQ(machine->Card(kFastCard).counters.stray - strayBefore, 2 * std::size(offsets));
}

// The monotonic clock is not set back or forward when the wall time is changed, so differences
// between two readings can be used as durations.
uint64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Spins instead of sleeping, because a sleep may last many microseconds longer than asked, which
// would turn a gap meant to be too short into a sufficient one. Zero returns almost at once.
void BusyWaitNs(uint64_t ns) {
    const uint64_t end = NowNs() + ns;
    while (NowNs() < end) {
    }
}

TEST_F(SimCard, Kind2CountsAccessesThatComeTooSoon) {
    struct Case {
        const char* what;
        size_t card;
        bool store;
        uint64_t waitNs;
        bool violations;
    };
    // A gap of 1 us is below what the check can tell apart reliably on a machine whose
    // fault round trip drifts by more than that, so shortfalls are shown on a card
    // that needs 20 us after a write; a kept delay is never counted on either.
    const Case cases[] = {
        {"writes back to back on a 20 us card", kLevelsCard, true, 0, true},
        {"writes 5 us apart on a 20 us card", kLevelsCard, true, 5000, true},
        {"writes 20 us apart on a 20 us card", kLevelsCard, true, 20000, false},
        {"reads 1 us apart on a 20 us card", kLevelsCard, false, 1000, false},
        {"reads 1 us apart", kFastCard, false, 1000, false},
        {"writes 1 us apart", kFastCard, true, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyWaitNs(30000);  // well clear of the accesses before
        // The counter runs on through the cases, so each case looks only at what it added.
        const uint64_t before = machine->Card(c.card).counters.violations;
        constexpr int kAccesses = 40;
        for (int i = 0; i < kAccesses; ++i) {
            if (c.store)
                Write(c.card, 0, static_cast<uint8_t>(i));
            else
                Read(c.card, 0);
            BusyWaitNs(c.waitNs);
        }
        const uint64_t counted = machine->Card(c.card).counters.violations - before;
        // The first of the 40 accesses follows the 30 us pause, which leaves at most 39 that can
        // come too soon; more than 20 must be counted. The other direction has no tolerance: a
        // kept gap must count nothing.
        if (c.violations)
            EXPECT_GT(counted, kAccesses / 2u)
                << "an access now and then may be slowed by the system";
        else
            EXPECT_EQ(counted, 0u);
    }
    EXPECT_EQ(machine->Card(kLoopCard).counters.violations, 0u) << "0101 cards need no gap";
}

TEST_F(SimCard, TraceHoldsEachAccessOnceInOrder) {
    // Entries are numbered through, so starting at the next number leaves out what was traced
    // before this point.
    const uint64_t from = machine->TraceNext();
    Write(kLoopCard, 6, 0x70);
    Write(kLoopCard, 0, 0x5a);
    Read(kLoopCard, 3);
    Write(kFastCard, 255, 0x03);
    // Offset 5 is no register, yet the access must appear in the trace, with the value 0xFF and
    // the stray mark.
    MmioRead8(windows[kFastCard] + 5);
    // The index wraps to 0, so this reads the latch of port 0 at offset 0.
    Read(kLoopCard, 256 & 0xFF);

    struct Expected {
        uint32_t card, offset;
        bool store;
        uint8_t value;
        bool stray;
    };
    const Expected expected[] = {
        {kLoopCard, 24, true, 0x70, false},  {kLoopCard, 0, true, 0x5a, false},
        {kLoopCard, 12, false, 0x5a, false}, {kFastCard, 1020, true, 0x03, false},
        {kFastCard, 5, false, 0xFF, true},   {kLoopCard, 0, false, 0x5a, false},
    };
    const std::vector<tarvexsim::TraceEntry> trace = machine->Trace(from);
    ASSERT_EQ(trace.size(), std::size(expected));
    for (size_t i = 0; i < trace.size(); ++i) {
        SCOPED_TRACE(i);
        // Numbers without a gap or a repeat show that an access is neither lost nor entered twice.
        EXPECT_EQ(trace[i].number, from + i);
        EXPECT_EQ(trace[i].card, expected[i].card);
        EXPECT_EQ(trace[i].offset, expected[i].offset);
        EXPECT_EQ(trace[i].store, expected[i].store);
        EXPECT_EQ(trace[i].value, expected[i].value);
        EXPECT_EQ(trace[i].stray, expected[i].stray);
        if (i > 0) {
            EXPECT_GT(trace[i].timeNs, trace[i - 1].timeNs);
        }
    }
}

TEST_F(SimCard, RepeatedMappingsShareOneWindow) {
    // Starts 0x1000 bytes into the BAR of the loop card, so the pointer must be the window already
    // mapped plus the same distance.
    const MapRequest inner{0x400, kCards[kLoopCard].bar0 + 0x1000};
    EXPECT_EQ(MapPhysToLin(&inner), windows[kLoopCard] + 0x1000);
    // Neither call may unmap the window: pointers handed out earlier are used again below, and
    // mapping the card once more has to give the same address.
    RemoveZynDrvXDriver();
    ShutdownZynDrvX();
    const MapRequest again{0x400000, kCards[kLoopCard].bar0};
    EXPECT_EQ(MapPhysToLin(&again), windows[kLoopCard]);
    Write(kLoopCard, 6, 0x00);
    Write(kLoopCard, 1, 0x99);
    EXPECT_EQ(Read(kLoopCard, 1), 0x99) << "windows work after shutdown";
}

TEST_F(SimCard, MappingOutsideTheCardsIsRefused) {
    struct Case {
        uint64_t length, phys;
        const char* message;
    };
    // Each request breaks one rule. 0x800 bytes are twice the BAR of the card at 0xfdfff000, and
    // the last request would wrap around: 0xfffffffffffffff8 + 0x10 is 8 in 64 bits, so a plain
    // comparison of its end would accept it as small.
    const Case cases[] = {
        {0x400, 0xfebff000, "is not inside the BAR0 window of any card"},
        {0x800, 0xfdfff000, "runs past the end of BAR0 of the card at 0000:01:01.0"},
        {0, 0xfd000000, "zero-length window"},
        {0x10, 0xfffffffffffffff8, "runs past the end of the address space"},
    };
    for (const Case& c : cases) {
        const MapRequest request{c.length, c.phys};
        EXPECT_EQ(MapPhysToLin(&request), nullptr);
        EXPECT_NE(std::string(ZynDrvXLastError()).find(c.message), std::string::npos)
            << ZynDrvXLastError();
    }
}

// A card unplugged or no longer answering, as the driver layer and a register access
// see it, for every process on the bench until power-on.
TEST_F(SimCard, ACardThatGoesAwayAnswersAsTheBusWould) {
    // The two states differ in configuration space: an unplugged card takes its function away, so
    // reads fail and no mapping is made, while a card that does not answer stays listed and
    // mappable but reads as all ones.
    const struct {
        tarvexsim::CardPresence presence;
        bool configReads;  // the function is still there to read
        uint8_t listed;    // functions the layer lists of the six
        bool maps;
    } cases[] = {
        {tarvexsim::kCardUnplugged, false, 5, false},
        {tarvexsim::kCardNotAnswering, true, 6, true},
    };
    const MapRequest request{0x400000, kCards[kLoopCard].bar0};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.presence));
        // Gives each case the same start, whatever the one before left behind.
        machine->PowerOn();
        // Port 1 becomes an output with a known latch, so a working card would read 0x99 here and
        // not the 0xFF of an absent one.
        Write(kLoopCard, 6, 0x00);
        Write(kLoopCard, 1, 0x99);
        ASSERT_TRUE(machine->SetPresence(kLoopCard, c.presence));
        EXPECT_EQ(machine->Presence(kLoopCard), c.presence);

        // A marker value: it shows below whether a failed read leaves the caller's variable alone.
        uint32_t ids = 0x12345678;
        EXPECT_EQ(PciCfgRead(1, 0, 0, 0, &ids) != 0, c.configReads) << ZynDrvXLastError();
        if (c.configReads) {
            EXPECT_EQ(ids, 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(ids, 0x12345678u);
            EXPECT_EQ(ZynDrvXLastErrorNoFunction(), 1);
            EXPECT_NE(std::string(ZynDrvXLastError()).find("its card was unplugged"),
                      std::string::npos)
                << ZynDrvXLastError();
        }
        uint16_t functions[8];
        EXPECT_EQ(ZynDrvXFunctions(functions, 8), c.listed);
        EXPECT_EQ(MapPhysToLin(&request) != nullptr, c.maps) << ZynDrvXLastError();

        // Uses the window mapped in SetUp, when the card was still there; such a pointer stays
        // usable and reads high.
        EXPECT_EQ(Read(kLoopCard, 1), 0xFF) << "the latch is not read";
        EXPECT_EQ(Read(kLoopCard, 6), 0xFF) << "nor the ID bits";
        Write(kLoopCard, 1, 0x11);
        // The snapshot keeps both views apart: the latch still holds 0x99, not the 0x11 just
        // written, while the port shows what a load gets.
        const tarvexsim::CardSnapshot shown = machine->Card(kLoopCard);
        EXPECT_EQ(shown.latches[1], 0x99) << "a store changes nothing";
        EXPECT_EQ(shown.ports[1], 0xFF) << "the snapshot reads as a load does";
        EXPECT_EQ(shown.direction, 0xFF);
        EXPECT_EQ(machine->Presence(kLevelsCard), tarvexsim::kCardPresent);
        // Only the ID bits are compared: ID 1 gives 0x08, and an absent card would give 0x88.
        EXPECT_EQ(Read(kLevelsCard, 6) & 0x88, 0x08) << "the other card still answers";

        machine->PowerOn();
        EXPECT_EQ(machine->Presence(kLoopCard), tarvexsim::kCardPresent);
        EXPECT_EQ(PciCfgRead(1, 0, 0, 0, &ids), 1) << ZynDrvXLastError();
        // The first configuration register holds the vendor ID in its low half, 0x534E, and the
        // device ID in its high half, 0x0101.
        EXPECT_EQ(ids, 0x0101534Eu);
        EXPECT_EQ(ZynDrvXFunctions(functions, 8), 6u);
        EXPECT_EQ(Read(kLoopCard, 6), 0xF7) << "power-on puts the card back";
    }
    // No card has this index, so the call must report failure instead of reaching past the cards.
    EXPECT_FALSE(machine->SetPresence(99, tarvexsim::kCardUnplugged));
}

// The trace holds the last 65 536 accesses: after more, the oldest it still holds is
// the one 65 536 before the next.
TEST_F(SimCard, TheTraceStartsAtTheOldestEntryItHolds) {
    // The loop goes 100 entries beyond the capacity, so that the oldest ones have been
    // overwritten. With the store after it the next number is 65 637, and the oldest entry still
    // held is 65 637 - 65 536 = 101.
    constexpr uint64_t kCapacity = 1u << 16;
    while (machine->TraceNext() < kCapacity + 100) Read(kLoopCard, 0);
    Write(kLoopCard, 6, 0x70);
    const uint64_t next = machine->TraceNext();
    // Covers both sides of that border: a start that is already overwritten is moved up to the
    // oldest entry held, a later one is kept, and the next number itself gives an empty result.
    const struct {
        uint64_t from;
        uint64_t first;  // the number of the first entry returned
        uint64_t count;
    } cases[] = {
        {0, next - kCapacity, kCapacity},
        {next - kCapacity - 1, next - kCapacity, kCapacity},
        {next - kCapacity, next - kCapacity, kCapacity},
        {next - kCapacity + 1, next - kCapacity + 1, kCapacity - 1},
        {next - 1, next - 1, 1},
        {next, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const std::vector<tarvexsim::TraceEntry> trace = machine->Trace(c.from);
        ASSERT_EQ(trace.size(), c.count);
        // An empty trace has no front or back to look at.
        if (c.count == 0) continue;
        EXPECT_EQ(trace.front().number, c.first);
        EXPECT_EQ(trace.back().number, next - 1);
        EXPECT_TRUE(trace.back().store) << "the last access, the store to register 6";
        EXPECT_EQ(trace.back().offset, 24u);
    }
}

using SimCardDeathTest = SimCard;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why the fixture
// has this second name.
TEST_F(SimCardDeathTest, FaultsOutsideTheWindowsStillCrash) {
    // In this style the child starts the test program afresh and runs up to the statement, so it
    // does not inherit the state of a process that was merely forked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Address 16 lies in the first page, which is not mapped: a fault inside the byte primitive,
    // but in no window. The empty pattern accepts whatever is printed.
    EXPECT_DEATH(MmioRead8(reinterpret_cast<volatile uint8_t*>(16)), "");
    volatile uint8_t* window = windows[kLoopCard];
    // An ordinary load of a window address. The pointer is volatile so that the compiler has to
    // keep the load although its result is dropped.
    EXPECT_DEATH(static_cast<void>(window[4] + 1),
                 "accessed other than by a byte access of card/include/tarvex_mmio.h");
}

#if !defined(_WIN32)
// What the program's own SIGSEGV handler, installed before the simulator's, gets:
// every fault that is no emulated access, and every SIGSEGV a process sends, as it
// would without the simulator; a handler on an alternate stack gets a stack overflow.
enum class Before { kInfoHandler, kPlainHandler, kAltStackHandler, kDefault, kIgnored };
enum class How { kFaultOutside, kWindowTouched, kRaised, kStackOverflow };

struct ChainCase {
    const char* name;
    Before before;
    How how;
    int exitCode;  // -1: killed by SIGSEGV
    const char* message;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

// Calls write directly because handlers use this, and stdio must not be used inside a signal
// handler.
void Say(const char* text) {
    [[maybe_unused]] const ssize_t ignored = ::write(2, text, std::strlen(text));
}

void InfoHandler(int, siginfo_t* info, void*) {
    // A code of zero or less marks a signal sent by a process, as raise does; the kernel gives its
    // own faults a positive one.
    Say(info->si_code <= 0 ? "handler before: sent\n" : "handler before: a fault\n");
    ::_exit(3);
}

// Exits with 4 where the other handler uses 3, so the exit code alone tells which of them ran.
void PlainHandler(int) {
    Say("plain handler before\n");
    ::_exit(4);
}

// Using the volatile frame after the inner call keeps the compiler from turning the recursion into
// a loop. At 512 bytes or more a level, the limit of 2^30 would need 512 GiB, so the stack ends
// long before it.
int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth > 1 << 30 ? 0 : Recurse(depth + 1) + frame[0];
}

void InstallBefore(Before before) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (before) {
        case Before::kAltStackHandler: {
            // Static, because the kernel goes on using this memory after the function has
            // returned.
            static std::vector<char> stack(1 << 16);
            stack_t alternate{};
            alternate.ss_sp = stack.data();
            alternate.ss_size = stack.size();
            ::sigaltstack(&alternate, nullptr);
            action.sa_flags = SA_ONSTACK;
        }
            [[fallthrough]];
        case Before::kInfoHandler:
            action.sa_sigaction = InfoHandler;
            // Adds to the flags instead of setting them: the case above falls through to here with
            // SA_ONSTACK, which must survive or the handler would run on the exhausted stack.
            action.sa_flags |= SA_SIGINFO;
            break;
        case Before::kPlainHandler:
            action.sa_handler = PlainHandler;
            break;
        case Before::kDefault:
            action.sa_handler = SIG_DFL;
            break;
        case Before::kIgnored:
            action.sa_handler = SIG_IGN;
            break;
    }
    ::sigaction(SIGSEGV, &action, nullptr);
}

// Installs the handler before, loads the machine, maps the loop card and sends the
// signal; a process that goes on after it proves that the emulation still works,
// unless nothing may follow the default action.
void SignalAfterLoading(const ChainCase& c) {
    // Must come before the driver layer starts: the simulator passes on to the handler it finds
    // when it installs its own.
    InstallBefore(c.before);
    ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    // No case expects exit code 10, so a machine that fails to load is not taken for a result.
    if (InitializeZynDrvX() != 1) ::_exit(10);
    const MapRequest request{kCards[kLoopCard].length, kCards[kLoopCard].bar0};
    volatile uint8_t* window = MapPhysToLin(&request);
    switch (c.how) {
        case How::kFaultOutside:
            MmioRead8(reinterpret_cast<volatile uint8_t*>(16));
            break;
        case How::kWindowTouched:
            static_cast<void>(window[4] + 1);
            break;
        case How::kRaised:
            ::raise(SIGSEGV);
            break;
        case How::kStackOverflow:
            Recurse(0);
            break;
    }
    // With the default action the signal should have ended the process. Exit code 0 makes such a
    // case fail, as it waits for a death by SIGSEGV.
    if (c.before == Before::kDefault) ::_exit(0);
    // Register 6 at power-on is 0x77 with the ID bit 0x80, so 0xF7 can come only from a load that
    // is still emulated.
    Say(MmioRead8(window + 4 * 6) == 0xF7 ? "emulation on\n" : "emulation wrong\n");
    ::_exit(0);
}

class Chaining : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chaining, TheHandlerBeforeGetsWhatIsNotOurs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChainCase& c = GetParam();
    if (c.exitCode < 0)
        EXPECT_EXIT(SignalAfterLoading(c), ::testing::KilledBySignal(SIGSEGV), c.message);
    else
        EXPECT_EXIT(SignalAfterLoading(c), ::testing::ExitedWithCode(c.exitCode), c.message);
}

// A window touched in the wrong way must print the simulator's message first and then reach the
// handler. An ignored SIGSEGV behaves in two ways: a raised one is dropped and the process goes
// on, but a real fault cannot be ignored, and the kernel ends the process.
INSTANTIATE_TEST_SUITE_P(
    Table, Chaining,
    ::testing::Values(
        ChainCase{"InfoHandlerGetsAFault", Before::kInfoHandler, How::kFaultOutside, 3,
                  "handler before: a fault"},
        ChainCase{"PlainHandlerGetsAFault", Before::kPlainHandler, How::kFaultOutside, 4,
                  "plain handler before"},
        ChainCase{
            "InfoHandlerGetsAWindowTouchedOtherwise", Before::kInfoHandler, How::kWindowTouched, 3,
            "other than by a byte access of card/include/tarvex_mmio.h\nhandler before: a fault"},
        ChainCase{"InfoHandlerGetsARaisedSignal", Before::kInfoHandler, How::kRaised, 3,
                  "handler before: sent"},
        ChainCase{"PlainHandlerGetsARaisedSignal", Before::kPlainHandler, How::kRaised, 4,
                  "plain handler before"},
        ChainCase{"DefaultActionForAFault", Before::kDefault, How::kFaultOutside, -1, ""},
        ChainCase{"DefaultActionForARaisedSignal", Before::kDefault, How::kRaised, -1, ""},
        ChainCase{"AnIgnoredFaultStillEndsTheProcess", Before::kIgnored, How::kFaultOutside, -1,
                  ""},
        ChainCase{"AnIgnoredRaisedSignalLeavesTheEmulationOn", Before::kIgnored, How::kRaised, 0,
                  "emulation on"},
        ChainCase{"AHandlerOnTheAlternateStackGetsAStackOverflow", Before::kAltStackHandler,
                  How::kStackOverflow, 3, "handler before: a fault"}),
    [](const auto& param) { return std::string(param.param.name); });

// A handler of the program's own, installed before the simulator, by its flags and
// mask, against a real null dereference and a SIGSEGV the process sends itself
// (twice): each case runs once without the simulator and once with it, and both must
// end as the kernel makes them end. The handler says how it was called and which of
// SIGSEGV, SIGUSR1 (in its sa_mask when asked) and SIGUSR2 (blocked by the code it
// interrupts) it finds blocked; after each raise the program says what it has
// blocked again. The handler returns the first time, so that a fault comes again,
// and exits with 7 the second time.
enum class Kind { kDefault, kIgnored, kPlain, kInfo };

struct FlagCase {
    const char* name;
    Kind kind;
    int flags;       // besides SA_SIGINFO, which kInfo sets
    bool blockUsr1;  // sa_mask holds SIGUSR1
    How how;         // kFaultOutside: a null dereference; kRaised: raised twice
    int exitCode;    // -1: killed by SIGSEGV
    const char* said;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

// Volatile twice: the pointer, so that the compiler cannot know it is null and drop the
// dereference as undefined, and the byte, so that the load is really made.
volatile uint8_t* volatile s_null = nullptr;
// Written inside a handler, hence the type that the language allows for that.
volatile sig_atomic_t s_calls = 0;

// With a null set the call only reads the mask. The names come in a fixed order and end in a
// semicolon, so a table entry such as "back USR2;" can be compared as plain text.
void SayBlocked() {
    sigset_t now;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &now);
    if (sigismember(&now, SIGSEGV)) Say(" SEGV");
    if (sigismember(&now, SIGUSR1)) Say(" USR1");
    if (sigismember(&now, SIGUSR2)) Say(" USR2");
    Say(";");
}

// Returning from the first call runs the faulting instruction again, which is what brings the
// second call. With SA_RESETHAND there is no second call, and the default action ends the process.
void SecondCallExits() {
    s_calls = s_calls + 1;
    if (s_calls == 2) ::_exit(7);
}

void RecordingPlainHandler(int) {
    Say("plain");
    SayBlocked();
    SecondCallExits();
}

void RecordingInfoHandler(int, siginfo_t* info, void*) {
    // The code is looked at first, because the address has a meaning only for a fault.
    if (info->si_code <= 0)
        Say("info sent");
    else
        Say(info->si_addr == nullptr ? "info null" : "info elsewhere");
    SayBlocked();
    SecondCallExits();
}

// The alarm ends a child that would otherwise fault again and again without end.
void SignalWithFlags(const FlagCase& c, bool simulated) {
    ::alarm(10);
    // Many cases die by SIGSEGV on purpose, so core files are turned off.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Blocked in the code that gets interrupted. A handler runs with this mask plus its own
    // sa_mask plus the signal itself, unless SA_NODEFER is set; USR2 therefore shows in every line
    // the table expects.
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (c.blockUsr1) sigaddset(&action.sa_mask, SIGUSR1);
    action.sa_flags = c.flags;
    switch (c.kind) {
        case Kind::kDefault:
            action.sa_handler = SIG_DFL;
            break;
        case Kind::kIgnored:
            action.sa_handler = SIG_IGN;
            break;
        case Kind::kPlain:
            action.sa_handler = RecordingPlainHandler;
            break;
        case Kind::kInfo:
            action.sa_sigaction = RecordingInfoHandler;
            action.sa_flags |= SA_SIGINFO;
            break;
    }
    ::sigaction(SIGSEGV, &action, nullptr);
    // Stays null in the run without the simulator, which turns the emulation checks below into
    // no-ops.
    volatile uint8_t* window = nullptr;
    if (simulated) {
        ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
        ::setenv("TARVEX_SIM_STATE", "private", 1);
        if (InitializeZynDrvX() != 1) ::_exit(10);
        const MapRequest request{kCards[kLoopCard].length, kCards[kLoopCard].bar0};
        window = MapPhysToLin(&request);
    }
    // Between the signals the emulation goes on.
    const auto emulated = [&] {
        if (window != nullptr && MmioRead8(window + 4 * 6) != 0xF7) ::_exit(11);
    };
    emulated();
    if (c.how == How::kFaultOutside) static_cast<void>(*s_null);
    // Does nothing in the fault cases. For raised signals, two rounds show whether the handler is
    // still installed after its first call.
    for (int i = 0; c.how == How::kRaised && i < 2; ++i) {
        ::raise(SIGSEGV);
        Say("back");
        SayBlocked();
        emulated();
    }
    ::_exit(0);
}

class ChainingByFlags : public ::testing::TestWithParam<FlagCase> {};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_P(ChainingByFlags, EndsAsWithoutTheSimulator) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FlagCase& c = GetParam();
    // AddressSanitizer takes a real fault for itself, with or without the simulator.
    if (kAddressSanitizer && c.how == How::kFaultOutside)
        GTEST_SKIP() << "AddressSanitizer reports real faults itself";
    // Anchored at both ends, so an extra handler call or any other output fails the case; an empty
    // entry becomes "^$" and demands silence.
    const std::string said = std::string("^") + c.said + "$";
    // The run without the simulator checks the table against the kernel itself; the second run
    // must then match the very same text and ending.
    for (const bool simulated : {false, true}) {
        SCOPED_TRACE(simulated ? "with the simulator" : "without it");
        if (c.exitCode < 0)
            EXPECT_EXIT(SignalWithFlags(c, simulated), ::testing::KilledBySignal(SIGSEGV), said);
        else
            EXPECT_EXIT(SignalWithFlags(c, simulated), ::testing::ExitedWithCode(c.exitCode), said);
    }
}

// The cast is needed because SA_RESETHAND is an unsigned constant with its top bit set on Linux,
// and the braces of a table entry refuse such a narrowing to int.
constexpr int kOnce = static_cast<int>(SA_RESETHAND);
constexpr int kOnceUndeferred = static_cast<int>(SA_RESETHAND | SA_NODEFER);

// How the texts come about, for PlainOnceRaised: the first raise runs the handler with SIGSEGV and
// SIGUSR2 blocked, "plain SEGV USR2;", then the program reports "back USR2;", and the second raise
// meets the default action and kills it. PlainRaised keeps its handler, which exits with 7 in its
// second call, so no second "back" follows.
INSTANTIATE_TEST_SUITE_P(
    Table, ChainingByFlags,
    ::testing::Values(
        FlagCase{"DefaultFault", Kind::kDefault, 0, false, How::kFaultOutside, -1, ""},
        FlagCase{"DefaultRaised", Kind::kDefault, 0, false, How::kRaised, -1, ""},
        FlagCase{"IgnoredFault", Kind::kIgnored, 0, false, How::kFaultOutside, -1, ""},
        FlagCase{"IgnoredRaised", Kind::kIgnored, 0, false, How::kRaised, 0,
                 "back USR2;back USR2;"},
        FlagCase{"PlainFault", Kind::kPlain, 0, false, How::kFaultOutside, 7,
                 "plain SEGV USR2;plain SEGV USR2;"},
        FlagCase{"PlainRaised", Kind::kPlain, 0, false, How::kRaised, 7,
                 "plain SEGV USR2;back USR2;plain SEGV USR2;"},
        FlagCase{"PlainOnceFault", Kind::kPlain, kOnce, false, How::kFaultOutside, -1,
                 "plain SEGV USR2;"},
        FlagCase{"PlainOnceRaised", Kind::kPlain, kOnce, false, How::kRaised, -1,
                 "plain SEGV USR2;back USR2;"},
        FlagCase{"PlainOnceUndeferredFault", Kind::kPlain, kOnceUndeferred, false,
                 How::kFaultOutside, -1, "plain USR2;"},
        FlagCase{"PlainMaskedFault", Kind::kPlain, 0, true, How::kFaultOutside, 7,
                 "plain SEGV USR1 USR2;plain SEGV USR1 USR2;"},
        FlagCase{"InfoFault", Kind::kInfo, 0, false, How::kFaultOutside, 7,
                 "info null SEGV USR2;info null SEGV USR2;"},
        FlagCase{"InfoUndeferredMaskedFault", Kind::kInfo, SA_NODEFER, true, How::kFaultOutside, 7,
                 "info null USR1 USR2;info null USR1 USR2;"},
        FlagCase{"InfoUndeferredMaskedRaised", Kind::kInfo, SA_NODEFER, true, How::kRaised, 7,
                 "info sent USR1 USR2;back USR2;info sent USR1 USR2;"},
        FlagCase{"InfoOnceMaskedFault", Kind::kInfo, kOnce, true, How::kFaultOutside, -1,
                 "info null SEGV USR1 USR2;"},
        FlagCase{"InfoOnceMaskedRaised", Kind::kInfo, kOnce, true, How::kRaised, -1,
                 "info sent SEGV USR1 USR2;back USR2;"},
        FlagCase{"InfoOnceUndeferredRaised", Kind::kInfo, kOnceUndeferred, false, How::kRaised, -1,
                 "info sent USR2;back USR2;"}),
    [](const auto& param) { return std::string(param.param.name); });

#endif

}  // namespace
