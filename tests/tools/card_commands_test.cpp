// SPDX-License-Identifier: MIT
// tarvex list, get, set and dir as a user runs them, each a process of its own on a
// simulated machine whose cards they share.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "simulator.h"
#include "support/fake_sysfs.h"
#include "support/shell.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

using shelltest::Output;
using shelltest::Shell;

// A machine file and a runtime folder of its own, so that its shared state belongs
// to this test alone.
class CardCommands : public ::testing::Test {
  protected:
    // Gives the test its own copy of `source` in a folder named after the process ID, and points
    // XDG_RUNTIME_DIR into that folder. It must run before Tarvex(), which puts `machine` on the
    // command line. The path of the shared state depends on both the runtime folder and the
    // machine file, so a fresh pair means a machine that is just powered on.
    void Use(const std::string& source) {
        dir = fs::temp_directory_path() / ("tarvex-cards-" + std::to_string(::getpid()));
        runtime = (dir / "run").string();
        fs::create_directories(runtime);
        // The XDG base directory rules want the runtime folder open to its owner alone, and
        // create_directories leaves the mode to the umask.
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        machine = (dir / fs::path(source).filename()).string();
        // Without overwrite_existing, copy_file throws when the file is already there, as after an
        // interrupted run that had the same process ID.
        fs::copy_file(source, machine, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // An empty `machine` means that Use() never ran and `dir` names nothing. Tests that loop
        // over machines call TearDown() themselves before each Use(), so it has to do no harm the
        // first time, and gtest calls it once more at the end.
        if (!machine.empty()) fs::remove_all(dir);
    }

    // `args` goes to sh unquoted, so a test can pass redirections, quotes and command
    // substitutions, as in "list > /dev/full". A path with unusual characters therefore needs its
    // own single quotes. The runtime folder reaches the tool through the environment that Use()
    // set; the machine and the kind of state are set for this one command.
    Output Tarvex(const std::string& args) {
        return Shell("TARVEX_SIM='" + machine + "' TARVEX_SIM_STATE=shared '" TARVEX_BINARY "' " +
                     args);
    }

    // The folder that holds the rest, removed whole by TearDown().
    fs::path dir;
    std::string runtime, machine;
};

// Connector 1 is J6 and connector 2 is J8; on the 0101 card J8 reads what J6 drives. JSON has no
// hexadecimal numbers, so bar0 is decimal there: 0xfdfff000 is 4261408768 and 0xfd000000 is
// 4244635648.
TEST_F(CardCommands, LoopbackRoundTripOnTheDemoMachine) {
    Use(TARVEX_DEMO_MACHINE);
    EXPECT_EQ(Tarvex("list").out, "0 494f 02:00.0 0xfdfff000\n2 0101 01:00.0 0xfd000000\n");
    EXPECT_EQ(
        Tarvex("list --json").out,
        "[\n  {\"id\": 0, \"kind\": \"494f\", \"address\": \"02:00.0\", \"bar0\": 4261408768},\n"
        "  {\"id\": 2, \"kind\": \"0101\", \"address\": \"01:00.0\", \"bar0\": 4244635648}\n]\n");
    // The directions come first because a plain `set` writes the latch without turning its
    // connector into an output. The three steps and the reads below are separate processes, so
    // 0x5a gets from one to the next through the shared state alone.
    for (const char* step : {"dir 2 1 out", "dir 2 J8 in", "set 2 1PA 0x5a"}) {
        const Output r = Tarvex(step);
        EXPECT_EQ(r.status, 0) << step << ": " << r.err;
        EXPECT_EQ(r.out, "") << step;
    }
    // The value is written to 1PA and read at 2PA, over the loopback. 0x5a is 90 in the numeric
    // form, and the lower-case port name is taken too.
    EXPECT_EQ(Tarvex("get 2 2PA").out, "0x5a\n");
    EXPECT_EQ(Tarvex("get --numeric 2 2pa").out, "90\n");
    EXPECT_EQ(Tarvex("get 2 1PA").out, "0x5a\n") << "an output reads back its latch";
    EXPECT_EQ(Tarvex("get 0 1PA").out, "0x5a\n") << "the 494f card's fixed levels";
}

TEST_F(CardCommands, DirKeepsTheOtherConnectorAndGetChangesNoDirection) {
    Use(TARVEX_DEMO_MACHINE);
    std::string error;
    tarvexsim::MachineOptions options;
    // The same state folder and machine file as the tool's processes use, so this in-process
    // machine shows what they did to the cards without another command that might touch them.
    options.stateDir = runtime;
    tarvexsim::Machine* sim = tarvexsim::Machine::Load(machine, options, error);
    ASSERT_NE(sim, nullptr) << error;
    const size_t loop = 0;  // the 0101 card, ID 2, is the first card of the demo file
    EXPECT_EQ(sim->Card(loop).direction, 0xF7);

    // A set bit means input: 0x07 covers J6 and 0x70 covers J8, while bit 7 reads 1 on this card
    // whatever is stored. From 0xF7, J6 as output leaves 0x70, read back as 0xF0; J8 as output too
    // leaves 0x80. Turning J8 back gives 0x80 | 0x70 = 0xF0, and J6 then gives 0xF7. The last row
    // makes J8 alone an output: 0x80 | 0x07 = 0x87. Every row starts from the direction that the
    // row before left, so their order matters.
    const struct {
        const char* args;
        uint8_t direction;
    } steps[] = {
        {"dir 2 1 out", 0xF0},  // v AND 0x70, with the ID bits read back from the card
        {"dir 2 2 out", 0x80},
        {"dir 2 J8 in", 0xF0},  // v OR 0x70
        {"dir 2 J6 in", 0xF7},
        {"get 2 1PB", 0xF7},
        {"set 2 2PC 7", 0xF7},
        // --output makes the connector written an output and leaves the other as it was.
        {"set --output 2 1PA=0x5a", 0xF0},
        {"dir 2 1 in", 0xF7},
        {"set 2 2PC=7 --output", 0x87},
    };
    for (const auto& s : steps) {
        // Taken before the command runs, so that Trace(mark) holds this command's accesses and not
        // those of earlier rows.
        const uint64_t mark = sim->TraceNext();
        EXPECT_EQ(Tarvex(s.args).status, 0) << s.args;
        EXPECT_EQ(sim->Card(loop).direction, s.direction) << s.args;
        // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
        // For `get` an unchanged direction is not enough: storing the same value again would pass
        // the check above, so the trace must show loads and no store.
        if (std::string(s.args).rfind("get", 0) == 0) {
            for (const tarvexsim::TraceEntry& e : sim->Trace(mark)) EXPECT_FALSE(e.store) << s.args;
        }
    }
}

TEST_F(CardCommands, StatusResetAndInterruptThroughTheSingleCardOperations) {
    Use(TARVEX_DEMO_MACHINE);
    // Each row starts from the status the row before left. `irq on` sets bit 0; a change of the
    // lines adds 0x06, which `ack` clears again. `irq off` takes 0x07 to 0x02: bits 0 and 2 go and
    // bit 1 stays until the reset. The first change comes from `dir 2 1 out` itself, since the
    // open lines read 0xff and J6 then drives its zero latches.
    const struct {
        const char* args;
        const char* status;  // what 'status 2' prints afterwards
    } steps[] = {
        {"irq 2 on", "0x01\n"},
        // J8's lines follow J6's latches: a change
        {"dir 2 1 out", "0x07\n"},
        {"irq 2 ack", "0x01\n"},
        {"set 2 1PB 0x3c", "0x07\n"},
        {"irq 2 off", "0x02\n"},
        {"reset 2", "0x00\n"},
    };
    for (const auto& s : steps) {
        const Output r = Tarvex(s.args);
        EXPECT_EQ(r.status, 0) << s.args << ": " << r.err;
        EXPECT_EQ(Tarvex("status 2").out, s.status) << s.args;
    }
    // 0xff is the level of the open lines. Had 1PB stayed an output it would read its latch
    // instead.
    EXPECT_EQ(Tarvex("get 2 1PB").out, "0xff\n") << "after the reset every port is an input";
    EXPECT_EQ(Tarvex("status --numeric 0").out, "0\n") << "the other card is untouched";
}

TEST_F(CardCommands, SeveralPortsAndSingleLines) {
    Use(TARVEX_DEMO_MACHINE);
    const struct {
        const char* args;
        const char* out;
    } steps[] = {
        {"set --output 2 1PA=0x5a 1PB.3=1", ""},  // J6 becomes an output first
        {"dir 2 J8 in", ""},
        {"get 2 2PA 2PB 2PB.3 2PB.2", "0x5a 0x08 1 0\n"},
        {"set --toggle 2 1PB.3 1PB.0", ""},
        {"get --numeric 2 2PB 1PB", "1 1\n"},
        {"set 2 1PC 7", ""},  // the short form
        {"get 2 2PC", "0x07\n"},
        // Decimal unless 0x: a leading zero is no octal.
        {"set 2 1PC 010", ""},
        {"get 2 2PC --numeric", "10\n"},  // options after the operands
        {"set 2 1PC=08", ""},
        {"get -n -- 2 2PC", "8\n"},
        {"set 2 1PC=0X0a", ""},
        {"get 2 -n 2PC", "10\n"},
        {"monitor 2 2PC --duration 0.05", ""},
    };
    for (const auto& s : steps) {
        const Output r = Tarvex(s.args);
        EXPECT_EQ(r.status, 0) << s.args << ": " << r.err;
        EXPECT_EQ(r.out, s.out) << s.args;
    }
}

// One rule for every number: decimal unless 0x, leading zeros allowed and no octal.
TEST_F(CardCommands, EveryNumberFollowsOneRule) {
    Use(TARVEX_DEMO_MACHINE);
    const struct {
        const char* args;
        const char* out;
    } steps[] = {
        {"dir 02 01 out", ""},  // CARD and CONNECTOR
        {"dir 0x2 0x2 in", ""},
        {"set 02 1PC=0x2", ""},
        {"get 0x2 2PC", "0x02\n"},
        {"set 0x02 1PC.07=01", ""},  // LINE and a line's value
        {"get 002 2PC.0x7 2PC.01 2PC.0", "1 1 0\n"},
        {"set 2 1PC 010", ""},
        {"get -n 2 2PC", "10\n"},
        {"monitor --count 0x10 --interval 010 --duration 0.05 02 2PC", ""},
        {"monitor -c 02 -i 0x10 -d 0.05 0x2 2PC", ""},
        {"sim inputs 00 0x2 010 0x10 02", ""},  // the levels
        {"get -n 0 2PA 2PB 2PC", "10 16 2\n"},
        {"status -n 00", "2\n"},
        {"irq 0x2 ack", ""},
        {"reset 02", ""},
    };
    for (const auto& s : steps) {
        const Output r = Tarvex(s.args);
        EXPECT_EQ(r.status, 0) << s.args << ": " << r.err;
        EXPECT_EQ(r.out, s.out) << s.args;
    }
    EXPECT_NE(Tarvex("--help").out.find("hexadecimal after 0x; leading zeros make no octal"),
              std::string::npos);
    // The words are looked for in the general help above and must be absent here, so a change to
    // the help text has to keep the explanation in one place.
    for (const char* command : {"set", "get", "monitor", "sim"})
        EXPECT_EQ(Tarvex(std::string(command) + " --help").out.find("octal"), std::string::npos)
            << command << ": the rule is told once, in 'tarvex --help'";
}

TEST_F(CardCommands, SimDrivesTheMachineFromOutside) {
    Use(TARVEX_DEMO_MACHINE);
    // Levels are given for the three ports of one connector, so the other connector of card 0
    // keeps the machine file's 5a, a5 and 0f, as the `sim show` line below expects.
    EXPECT_EQ(Tarvex("sim inputs 0 J8 1 2 3").status, 0);
    EXPECT_EQ(Tarvex("get 0 2PA 2PB 2PC").out, "0x01 0x02 0x03\n");
    const Output show = Tarvex("sim show");
    // The path is computed by the simulator's own function from the folder and file that Use()
    // chose, so this also proves that the tool put its state in this test's runtime folder.
    EXPECT_EQ(show.out.rfind("state " + tarvexsim::SharedStatePath(runtime, machine) + "\n", 0), 0)
        << "the state file first: " << show.out;
    EXPECT_NE(show.out.find("0 494f 02:00.0 direction=0x77 status=0x02 latches=00,00,00,00,00,00 "
                            "ports=5a,a5,0f,01,02,03 inputs=5a,a5,0f,01,02,03"),
              std::string::npos)
        << show.out;
    // Run through Shell and not Tarvex(), which always asks for the shared state. A private state
    // has no file, so the word `private` stands where the path would be.
    const Output alone =
        Shell("TARVEX_SIM='" + machine + "' TARVEX_SIM_STATE=private '" TARVEX_BINARY "' sim show");
    EXPECT_EQ(alone.out.rfind("state private\n", 0), 0) << alone.out;
    const Output json = Tarvex("sim show --json");
    EXPECT_NE(json.out.find("\"id\": 0, \"kind\": \"494f\", \"address\": \"02:00.0\""),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.find("state"), std::string::npos) << "the JSON holds the cards alone";
    const Output trace = Tarvex("sim trace");
    EXPECT_NE(trace.out.find(" 0 load 0x00c 0x01"), std::string::npos) << "get read 2PA at 4 x 3";
    EXPECT_EQ(Tarvex("sim reset").status, 0);
    EXPECT_NE(Tarvex("sim show").out.find("inputs=5a,a5,0f,ff,00,81"), std::string::npos)
        << "the machine file's levels again";
}

// The dump of the trace starts from what each register reads at power-on, not from
// zeros and not from what the cards hold now.
TEST_F(CardCommands, TraceDumpStartsFromPowerOnValues) {
    Use(TARVEX_DEMO_MACHINE);
    const std::string vcd = (dir / "trace.vcd").string();
    // These steps move the cards away from power-on before the dump is made: 2PA of card 0 goes
    // from 0xff to 0x01 and the direction of card 2 changes. A dump that began with the present
    // values would then differ from the one expected below.
    for (const char* step : {"sim inputs 0 J8 1 2 3", "dir 2 1 out", "get 0 2PA", "get 2 1PA"}) {
        const Output r = Tarvex(step);
        EXPECT_EQ(r.status, 0) << step << ": " << r.err;
    }
    const Output r = Tarvex("sim trace --vcd '" + vcd + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(vcd);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // VCD names its signals with printable characters in order, here eight registers for each
    // card: `!` to `(` for the first card of the file and `)` to `0` for the second. So `,` is
    // register 3 of card 0, its 2PA, and `'` is register 6 of card 2, its direction. The store
    // shows 0x70, the value written, although the card reads back 0xF0.
    const struct {
        const char* part;
        const char* why;
    } parts[] = {
        {"#0\n$dumpvars\n"
         // card ID 2, the 0101 card: every port an input on open lines; register 6
         "b11111111 !\nb11111111 \"\nb11111111 #\nb11111111 $\nb11111111 %\nb11111111 &\n"
         "b11110111 '\nb00000000 (\n"
         // card ID 0, the 494f card: the machine file's levels
         "b01011010 )\nb10100101 *\nb00001111 +\nb11111111 ,\nb00000000 -\nb10000001 .\n"
         "b01110111 /\nb00000000 0\n$end\n",
         "the power-on values"},
        {"b00000001 ,", "the load of 2PA after sim inputs"},
        {"b01110000 '", "the store of dir 2 1 out"},
    };
    for (const auto& p : parts)
        EXPECT_NE(text.find(p.part), std::string::npos) << p.why << "\n" << text;
}

TEST_F(CardCommands, MonitorSeesAChangeMadeByAnotherProcess) {
    Use(TARVEX_DEMO_MACHINE);
    const std::string vcd = (dir / "ports.vcd").string();
    // Built before the thread starts, so that the thread shares just `monitor` with the test, and
    // the test reads that after join() alone. Two Shell() calls may overlap because each collects
    // its errors in a file of its own from mkstemp.
    const std::string command = "TARVEX_SIM='" + machine +
                                "' TARVEX_SIM_STATE=shared '" TARVEX_BINARY
                                "' monitor --count 1 --duration 20 --vcd '" +
                                vcd + "' 0 2PB";
    Output monitor;
    std::thread watch([&] { monitor = Shell(command); });
    // Once the monitor is polling, a second process changes the lines it reads.
    for (int i = 0; i < 100 && !fs::exists(vcd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The file may exist before the ports were first read. A change made that early would be taken
    // for the starting value, no change line would follow, and the monitor would wait out its 20
    // s.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The demo machine has 0xff, 0x00 and 0x81 on these lines, so 2PB alone changes. This is an
    // EXPECT because an ASSERT would leave the function while the thread is still joinable, and
    // the destructor of such a std::thread ends the whole test program.
    EXPECT_EQ(Tarvex("sim inputs 0 2 0xff 0x42 0x81").status, 0);
    watch.join();
    EXPECT_EQ(monitor.status, 0) << monitor.err;
    EXPECT_NE(monitor.out.find(" 2PB 0x00 0x42\n"), std::string::npos) << monitor.out;

    std::ifstream in(vcd);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("$timescale 1 ns $end"), std::string::npos) << text;
    // The one watched port gets the first signal name, `!`, which the two values below refer to.
    EXPECT_NE(text.find("$var wire 8 ! 2PB $end"), std::string::npos) << text;
    EXPECT_NE(text.find("$dumpvars\nb00000000 !\n$end"), std::string::npos) << text;
    EXPECT_NE(text.find("b01000010 !"), std::string::npos) << "the change, 0x42";
}

// The duration bounds the waits between reads: an interval longer than the duration
// still ends on time.
TEST_F(CardCommands, MonitorEndsWithinItsDuration) {
    Use(TARVEX_DEMO_MACHINE);
    // The first two rows are the ones that matter: an interval of an hour against 10 ms, and one
    // of 2 s against 0.2 s. A monitor that slept its whole interval would go past the limit in the
    // first.
    const struct {
        const char* args;
        double mostSeconds;  // room for a loaded machine and AddressSanitizer
    } cases[] = {
        {"monitor -i 3600000 -d 0.01 0 2PA", 3},
        {"monitor --interval 2000 --duration 0.2 0 2PA 2PB", 3},
        {"monitor -d 0.3 0 2PA", 3},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Output r = Tarvex(c.args);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_LT(took.count(), c.mostSeconds) << c.args;
    }
}

// A card that goes away while it is watched ends the monitor with a message and
// status 3, and no change line for what its port reads then: the port that read
// 0x5a turns to 0xff, a change, which is checked before it is told; the one that
// already read 0xff is caught by the check every 100 ms.
TEST_F(CardCommands, MonitorEndsWhenTheCardGoesAway) {
    Use(TARVEX_DEMO_MACHINE);
    const std::string vcd = (dir / "ports.vcd").string();
    // `err` is compared whole. `shown` starts with a line break to tie it to the start of the
    // card's line, and stops before the counters, whose values depend on timing. An unplugged card
    // reads 0xff at every port, while `inputs` still gives the levels applied from outside: card 0
    // keeps 5a,a5,0f,ff,00,81.
    const struct {
        const char* how;
        const char* card;
        const char* err;
        const char* shown;     // by sim show: the card's line, to its counters
        const char* presence;  // ... and at its end
    } cases[] = {
        {"unplug", "2", "tarvex: card 2 at 01:00.0 is gone: its function left the PCI bus\n",
         "\n2 0101 01:00.0 direction=0xff status=0xff latches=00,00,00,00,00,00 "
         "ports=ff,ff,ff,ff,ff,ff inputs=ff,ff,ff,ff,ff,ff ",
         "unplugged"},
        {"unplug", "0", "tarvex: card 0 at 02:00.0 is gone: its function left the PCI bus\n",
         "\n0 494f 02:00.0 direction=0xff status=0xff latches=00,00,00,00,00,00 "
         "ports=ff,ff,ff,ff,ff,ff inputs=5a,a5,0f,ff,00,81 ",
         "unplugged"},
        {"fail", "2",
         "tarvex: card 2 at 01:00.0 no longer answers: its configuration space reads all ones\n",
         "\n2 0101 01:00.0 direction=0xff status=0xff ", "not-answering"},
        {"fail", "0",
         "tarvex: card 0 at 02:00.0 no longer answers: its configuration space reads all ones\n",
         "\n0 494f 02:00.0 direction=0xff status=0xff ", "not-answering"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("sim ") + c.how + " " + c.card);
        // The state outlives each command, so a card taken away in the row before is still gone
        // until this reset. It is an ASSERT, which is fine here because no thread runs yet.
        ASSERT_EQ(Tarvex("sim reset").status, 0);
        // A dump left by the row before would end the wait below at once, and the card would go
        // away before this monitor had begun.
        fs::remove(vcd);
        Output monitor;
        std::thread watch([&] {
            monitor = Tarvex("monitor --duration 20 --vcd '" + vcd + "' " + c.card + " 2PA");
        });
        for (int i = 0; i < 100 && !fs::exists(vcd); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Taken before the command that removes the card, so the time measured includes that
        // command's own start.
        const auto gone = std::chrono::steady_clock::now();
        EXPECT_EQ(Tarvex(std::string("sim ") + c.how + " " + c.card).status, 0);
        watch.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - gone;
        EXPECT_EQ(monitor.status, 3) << monitor.err;
        EXPECT_EQ(monitor.err, c.err);
        EXPECT_EQ(monitor.out, "");
        // Well below the monitor's 20 s duration, so a monitor that merely ran out of time fails
        // here as well.
        EXPECT_LT(took.count(), 5) << "room for a loaded machine and AddressSanitizer";
        // The added line break lets a pattern that begins with one match on the first line too.
        const std::string shown = "\n" + Tarvex("sim show").out;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::string(" presence=") + c.presence + "\n"), std::string::npos)
            << shown;
        std::ifstream in(vcd);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("$end\n"), std::string::npos) << "the dump is closed whole\n" << text;
    }
    // The last row left card 0 not answering, and the reset has to bring it back for `list` to
    // show both cards.
    ASSERT_EQ(Tarvex("sim reset").status, 0);
    EXPECT_EQ(Tarvex("list").out, "0 494f 02:00.0 0xfdfff000\n2 0101 01:00.0 0xfd000000\n")
        << "power-on puts every card back";
}

// --count N ends after exactly N change lines, also when one poll sees several ports
// change: here another process changes all three ports of J8 at once.
TEST_F(CardCommands, MonitorEndsAfterExactlyCountChanges) {
    Use(TARVEX_DEMO_MACHINE);
    const std::string vcd = (dir / "ports.vcd").string();
    // With 1 and 2 the count is reached in the middle of a poll that found three changes, and the
    // remaining ones must not be printed. With 3 it is reached by the last of them.
    for (const int count : {1, 2, 3}) {
        SCOPED_TRACE("--count " + std::to_string(count));
        // Needed for more than tidiness: every round applies the same levels 0x11, 0x22 and 0x33.
        // Without a return to 0xff, 0x00 and 0x81 the second round would change nothing, and its
        // monitor would wait until its duration ends.
        ASSERT_EQ(Tarvex("sim reset").status, 0);
        // Otherwise the file of the round before would pass for this monitor's sign that it has
        // started.
        fs::remove(vcd);
        Output monitor;
        std::thread watch([&] {
            monitor = Tarvex("monitor --count " + std::to_string(count) + " --duration 20 --vcd '" +
                             vcd + "' 0 2PA 2PB 2PC");
        });
        for (int i = 0; i < 100 && !fs::exists(vcd); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Tarvex("sim inputs 0 2 0x11 0x22 0x33").status, 0);
        watch.join();
        EXPECT_EQ(monitor.status, 0) << monitor.err;
        EXPECT_EQ(std::count(monitor.out.begin(), monitor.out.end(), '\n'), count) << monitor.out;
    }
}

// The long-running commands notice when another process makes the bench's state
// anew (here by removing it), and follow the new one.
TEST_F(CardCommands, MonitorAndTraceFollowAStateMadeAnew) {
    Use(TARVEX_DEMO_MACHINE);
    // The file that both long-running commands are attached to. Removing it stands for another
    // process that makes the state anew.
    const std::string state = tarvexsim::SharedStatePath(runtime, machine);
    const std::string vcd = (dir / "ports.vcd").string();
    const std::string env = "TARVEX_SIM='" + machine + "' TARVEX_SIM_STATE=shared ";
    Output monitor, trace;
    std::thread watch([&] {
        monitor = Shell(env + "'" TARVEX_BINARY "' monitor --count 1 --duration 10 --vcd '" + vcd +
                        "' 0 2PB");
    });
    // `sim trace --follow` is given no end of its own, so timeout interrupts it after 4 s. Those 4
    // s must cover everything up to the `get` below: up to 2 s of waiting for the dump, two pauses
    // of 300 ms and two commands. Longer pauses need a longer timeout.
    std::thread follow([&] {
        trace = Shell(env + "timeout --preserve-status -s INT 4 '" TARVEX_BINARY
                            "' sim trace --follow");
    });
    for (int i = 0; i < 100 && !fs::exists(vcd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The dump file tells of the monitor alone; the pause also gives the trace time to attach to
    // the old state before it is removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fs::remove(state);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The new state starts from the machine file's levels, so 2PB is 0x00 again and the monitor
    // reports the same 0x00 to 0x42 as on an undisturbed bench.
    EXPECT_EQ(Tarvex("sim inputs 0 2 0xff 0x42 0x81").status, 0);
    // An access to card 2 in the new state, for the trace to show after its message.
    EXPECT_EQ(Tarvex("get 2 2PA").status, 0);
    watch.join();
    follow.join();
    EXPECT_EQ(monitor.status, 0) << monitor.err;
    EXPECT_NE(monitor.out.find(" 2PB 0x00 0x42\n"), std::string::npos) << monitor.out;
    EXPECT_NE(trace.err.find("tarvex: the simulated bench's state was made anew (powered on); "
                             "following it from its first access\n"),
              std::string::npos)
        << trace.err;
    EXPECT_NE(trace.out.find(" 2 load 0x00c "), std::string::npos) << "get read 2PA at 4 x 3\n"
                                                                   << trace.out;
}

TEST_F(CardCommands, ErrorsSayWhy) {
    struct Case {
        const char* machine;  // "" for the demo
        const char* args;
        // 2 for a command line that is wrong in itself, 1 when the machine, a card or an output
        // file stands in the way, and 0 when `list` still shows cards and the message is a
        // warning.
        int status;
        // A part of standard error, found anywhere in it, so a row can leave out what is not its
        // point.
        const char* err;
    };
    const std::string cardlib = TARVEX_CARDLIB_MACHINES "/";
    // Some numbers are chosen to look valid if handled carelessly. 18446744073709551618 is 2^64 +
    // 2 and would wrap to card 2; 0x10000000000000000 is 2^64 and would wrap to 0. 0256 read as
    // octal would be 174 and fit a byte. In `-ni` the first letter is a flag and the second lacks
    // its value. The escape character must come out as the text \x1b, and the 100000-byte argument
    // cut short with its length. /dev/full opens normally but fails every write with "No space
    // left on device".
    const Case cases[] = {
        {"", "get 3 1PA", 1, "tarvex: no card with ID 3 (cards open: 0 2)\n"},
        {"", "get 4 1PA", 2, "CARD must be a card ID from 0 to 3, not '4'"},
        {"", "get 2 3PA", 2, "'3PA' is no PORT or PORT.LINE"},
        {"", "get 2 1PA.8", 2, "'1PA.8' is no PORT or PORT.LINE"},
        {"", "set 2 1PA.1=2", 2, "the value of '1PA.1=2' is out of range"},
        {"", "set 2 1PA=0x1ff", 2, "'1PA=0x1ff' is no PORT=BYTE"},
        {"", "set --toggle 2 1PA", 2, "--toggle takes PORT.LINE, not '1PA'"},
        {"", "set 2 1PA", 2, "'1PA' has no value"},
        {"", "monitor 2", 2, "expected CARD PORT..."},
        {"", "monitor --interval 0 2 1PA", 2, "--interval takes milliseconds above 0"},
        {"", "sim frob", 2, "unknown sim command 'frob'"},
        {"", "sim inputs 3 1 0 0 0", 1, "the simulated machine has no card with ID 3"},
        {"", "sim inputs 2 J9 0 0 0", 2, "CONNECTOR must be 1, J6, 2 or J8"},
        {"", "get 2", 2, "expected CARD PORT"},
        {"", "set 2 1PA 0x100", 2, "BYTE must be a number from 0 to 255"},
        {"", "set 2 1PA -- -1", 2, "BYTE must be a number from 0 to 255"},
        {"", "set 2 1PA -1", 2, "unknown option '-1'"},  // options come anywhere
        {"", "set 2 1PA 0x", 2, "BYTE must be a number from 0 to 255"},
        {"", "set 2 1PA 09x", 2, "BYTE must be a number from 0 to 255"},
        {"", "set 2 1PA 0256", 2, "BYTE must be a number from 0 to 255"},
        {"", "set 2 1PA=0xg", 2, "'1PA=0xg' is no PORT=BYTE"},
        {"", "monitor 2 1PA --count", 2, "tarvex: option '--count' needs a value\n"},
        {"", "monitor --interval", 2, "tarvex: option '--interval' needs a value\n"},
        {"", "monitor 2 1PA -ni", 2, "tarvex: option '-i' needs a value\n"},
        {"", "monitor -i 1e300 2 1PA", 2,
         "--interval takes milliseconds above 0, up to 3600000 (an hour), not '1e300'"},
        {"", "monitor --interval=inf 2 1PA", 2, "--interval takes milliseconds above 0"},
        {"", "monitor -d 1e300 2 1PA", 2,
         "--duration takes seconds above 0, up to 31536000 (a year), not '1e300'"},
        {"", "monitor -c 1e300 2 1PA", 2, "--count takes a whole number above 0, not '1e300'"},
        {"", "monitor -c 0.5 2 1PA", 2, "--count takes a whole number above 0, not '0.5'"},
        {"", "monitor -c 99999999999999999999 2 1PA", 2, "--count takes a whole number above 0"},
        {"", "get 0x4 1PA", 2, "CARD must be a card ID from 0 to 3, not '0x4'"},
        {"", "get 18446744073709551618 1PA", 2, "CARD must be a card ID from 0 to 3"},
        {"", "get 2 1PA.010", 2, "'1PA.010' is no PORT or PORT.LINE"},
        {"", "get 2 1PA.-1", 2, "'1PA.-1' is no PORT or PORT.LINE"},
        {"", "dir 2 0 in", 2, "CONNECTOR must be 1, J6, 2 or J8, not '0'"},
        {"", "dir 2 0x3 in", 2, "CONNECTOR must be 1, J6, 2 or J8, not '0x3'"},
        {"", "monitor -i 0.5 2 1PA", 2, "--interval takes milliseconds above 0"},
        {"", "monitor -i 0x0 2 1PA", 2, "--interval takes milliseconds above 0"},
        {"", "monitor -i 3600001 2 1PA", 2, "--interval takes milliseconds above 0"},
        {"", "monitor -c 0x0 2 1PA", 2, "--count takes a whole number above 0, not '0x0'"},
        {"", "monitor -c 0x10000000000000000 2 1PA", 2, "--count takes a whole number above 0"},
        {"", "sim inputs 2 1 0 0 0400", 2, "a level must be a number from 0 to 255"},
        {"", "monitor 2 1PA --vcd /dev/full --duration 5", 1,
         "tarvex: cannot write /dev/full: No space left on device\n"},
        {"", "monitor 2 1PA --bogus", 2, "unknown option '--bogus'"},
        {"", "list --json=1", 2, "option '--json' takes no value"},
        {"", "list --json -v", 2, "--json and --verbose do not go together"},
        {"", "list -vj", 2, "--json and --verbose do not go together"},
        {"", "list --help=1", 2, "option '--help' takes no value"},
        {"", "list -vx", 2, "unknown option '-x'"},
        {"", "list > /dev/full", 1,
         "tarvex: cannot write standard output: No space left on device"},
        {"", "sim show extra", 2, "show takes no arguments, not 'extra'"},
        {"", "sim trace extra args", 2, "trace takes no arguments, not 'extra'"},
        {"", "sim unplug", 2, "expected unplug CARD"},
        {"", "sim fail 0 2", 2, "expected fail CARD"},
        {"", "sim unplug 4", 2, "CARD must be a card ID from 0 to 3, not '4'"},
        {"", "sim fail 3", 1, "tarvex: the simulated machine has no card with ID 3\n"},
        {"", "sim show --follow", 2, "--follow belongs to 'sim trace'"},
        {"", "sim trace --json", 2, "--json belongs to 'sim show'"},
        {"", "sim trace --vcd /dev/full", 1, "cannot write /dev/full: No space left on device"},
        {"", "sim --machine", 2, "option '--machine' needs a value"},
        {"", "get 2 \"$(printf '\\033[2J')\"", 2, "'\\x1b[2J' is no PORT"},
        {"", "get 2 \"$(head -c 100000 /dev/zero | tr '\\0' x)\"", 2,
         "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (100000 bytes)' is "
         "no "
         "PORT"},
        {"", "dir 2 J7 in", 2, "CONNECTOR must be 1, J6, 2 or J8"},
        {"", "dir 2 1 sideways", 2, "the direction must be 'in' or 'out'"},
        {"", "list extra", 2, "unexpected argument 'extra'"},
        {"", "get --bogus 2 1PA", 2, "unknown option '--bogus'"},
        {"", "irq 2 maybe", 2, "the action must be 'on', 'off' or 'ack', not 'maybe'"},
        {"", "reset", 2, "expected CARD"},
        {"", "status 1", 1, "no card with ID 1 (cards open: 0 2)"},
        {"unmappable.toml", "get 0 1PA", 1,
         "tarvex: the 0101 card at 00:01.0 is not opened: window 0xe0000000-0xe03fffff is not "
         "inside the BAR0 window of any card"},
        {"unassigned.toml", "list", 1,
         "the 0101 card at 00:01.0 is not opened: its BAR0 is not "
         "assigned\ntarvex: no TARVEX card found\n"},
        {"five_cards.toml", "list", 0,
         "the 494f card at 00:01.0 is not opened: only the first four cards are"},
        {"same_id.toml", "list", 0,
         "the 0101 card at 00:01.0 is not reachable: a card later in device order reports the "
         "same card ID"},
        {"above_4g.toml", "list", 0,
         "the 494f card at 00:01.0 is not opened: its BAR0 is a 64-bit window above 4 GiB, out of "
         "the library's reach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + ": " + c.args);
        // A fresh folder for each row, so that no row sees the state of the one before. The first
        // call finds `machine` empty and does nothing.
        TearDown();
        Use(*c.machine == '\0' ? std::string(TARVEX_DEMO_MACHINE) : cardlib + c.machine);
        const Output r = Tarvex(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Checked in every row, though the argument of 100000 bytes is the one that puts it to the
        // test.
        EXPECT_LT(r.err.size(), 1024u) << "a short message, whatever the arguments hold";
    }
}

// With no card open, list --json prints an empty array and keeps the text form's
// exit status.
TEST_F(CardCommands, ListWithoutACardGivesAnEmptyJsonArray) {
    // `out` is the start of the output, since for five_cards.toml the rest of the list is not the
    // point here. The exit status is the same with and without JSON: 1 when no card opened, 0 when
    // some did.
    const struct {
        const char* machine;
        const char* args;
        int status;
        const char* out;
    } cases[] = {
        {"unassigned.toml", "list", 1, ""},
        {"unassigned.toml", "list --json", 1, "[]\n"},
        {"unassigned.toml", "list -j", 1, "[]\n"},
        {"five_cards.toml", "list --json", 0, "[\n  {\"id\": 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + ": " + c.args);
        TearDown();
        Use(TARVEX_CARDLIB_MACHINES "/" + std::string(c.machine));
        const Output r = Tarvex(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        // Every text starts with an empty one, so the prefix check above proves nothing for such a
        // row and the output is compared whole.
        if (*c.out == '\0') {
            EXPECT_EQ(r.out, "");
        }
    }
}

// The function on bus 0 is no bridge, so following bridges from there never leads to bus 40. The
// second root has to be found by itself, and then bus 41 through the bridge at 40:00.0. Bus
// numbers are hexadecimal, as in the addresses.
TEST_F(CardCommands, CardsOnASecondRootBusFollowBus0s) {
    Use(TARVEX_CARDLIB_MACHINES "/second_root.toml");
    const Output list = Tarvex("list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "0 0101 00:03.0 0xf0000000\n1 494f 41:01.0 0xfebff000\n");
    EXPECT_EQ(Tarvex("scan").out,
              "00:03.0 1180: 534e:0101\n40:00.0 0604: 8086:244e\n41:01.0 1180: 534e:494f\n");
    // Bus 40 has subordinate 41 because its bridge leads there, while bus 00 ends at itself. The
    // line break at the front ties the match to the start of a line.
    const Output tree = Tarvex("scan --verbose");
    EXPECT_NE(tree.out.find("\nbus 00, subordinate 00\nbus 40, subordinate 41\n"
                            "  bus 41 behind 40:00.0: primary 40, secondary 41, subordinate 41\n"),
              std::string::npos)
        << tree.out;
}

// These tests use no fixture, as they need no copied machine file or shared state.
TEST(CardCommandsStart, AMissingMachineFileIsNamed) {
    const Output r = Shell("TARVEX_SIM=/nonexistent/machine.toml '" TARVEX_BINARY "' list");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open machine file /nonexistent/machine.toml: no such file"),
              std::string::npos)
        << r.err;
    // env -u takes TARVEX_SIM away even if the tests were started with it set. Having no machine
    // at all is a usage error, status 2, unlike the named file above that cannot be opened, status
    // 1.
    const Output sim = Shell("env -u TARVEX_SIM '" TARVEX_BINARY "' sim show");
    EXPECT_EQ(sim.status, 2);
    EXPECT_NE(sim.err.find("no simulated machine: set TARVEX_SIM or give --machine FILE"),
              std::string::npos);
}

// Without root the kernel keeps resourceN to root: here a fake tree whose resource0
// is root's alone, read by an unprivileged user (setpriv when the tests run as root).
// A card whose BAR0 could not be assigned holds the address that the kernel gave to
// another device: the other device's registers must stay untouched.
TEST(CardCommandsStart, ACardIsNeverMappedOntoAnotherFunctionsBar) {
    fake::FakeSysfs sys;
    sys.Add("00:01.0").Ids(0x8086, 0x10d3).Class(0x020000).MemBar(0, 0xfd000000, 0x400000);
    // Dword() writes the BAR0 register alone, where MemBar() would also fill the resource file and
    // make a resource0. The function thus claims an address that the kernel's own list gives to
    // 00:01.0. The window is 4 MiB, 0xfd000000 to 0xfd3fffff.
    sys.Add("00:02.0").Ids(0x534e, 0x0101).Class(0x118000).Dword(0x10, 0xfd000000);
    // TARVEX_SIM is removed so that the tool works on the fake tree and not on a simulated
    // machine.
    const Output r = Shell("env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() +
                           "' '" TARVEX_BINARY "' set 0 1PA=0x5a");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("the 0101 card at 00:02.0 is not opened: window 0xfd000000-0xfd3fffff lies in "
                   "BAR0 of 0000:00:01.0, which BAR0 of 0000:00:02.0 claims too"),
        std::string::npos)
        << r.err;
    // 1PA is the first register, at offset 0, so a store through the wrong window would leave 0x5a
    // in this byte.
    EXPECT_EQ(sys.File("00:01.0", "resource0").at(0), 0) << "the other device's register";
}

TEST(CardCommandsStart, WithoutPermissionTheWindowIsNotMapped) {
    fake::FakeSysfs sys;
    sys.Add("00:01.0").Ids(0x534e, 0x0101).MemBar(0, 0xfd000000, 0x400000);
    // An empty prefix means that the tests already run without root; no value means that setpriv
    // cannot start the binary as nobody, for instance because the build folder is closed to other
    // users.
    const std::optional<std::string> prefix =
        unprivileged::CommandPrefix("'" TARVEX_BINARY "' --version");
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run the build's binary here";
    // Opens the whole tree for reading first, so that a refusal can come from resource0 alone and
    // not from a folder or attribute on the way to it.
    for (const auto& entry : fs::recursive_directory_iterator(sys.root()))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    // The iterator visits what lies below the root but not the root itself.
    fs::permissions(sys.root(), fs::perms(0755));
    // Has to follow the loop, which would set the file back to 0644. Add() with a known address
    // returns the existing function, here to get its folder.
    fs::permissions(sys.Add("00:01.0").Dir() + "/resource0", fs::perms(0600));
    const Output r = Shell(*prefix + "env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() +
                           "' '" TARVEX_BINARY "' get 0 1PA");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not opened: permission denied opening " + sys.Add("00:01.0").Dir() +
                         "/resource0"),
              std::string::npos)
        << r.err;
}

// A card whose config file the user may not read is named with that file, whether
// another card (behind a bridge whose config file is closed too) opens or none does.
TEST(CardCommandsStart, ACardWhoseConfigCannotBeReadIsNamedWithTheFile) {
    fake::FakeSysfs sys;
    // A bridge from bus 0 to bus 1, where the second card sits. The first card, on bus 0, is the
    // one whose config file is closed from the start.
    sys.Add("00:03.0").Ids(0x1b36, 0x0001).Class(0x060400).Header(0x01).Buses(0, 1, 1);
    sys.Add("00:04.0").Ids(0x534e, 0x0101).MemBar(0, 0xfd000000, 0x400000).CloseConfig();
    sys.Add("01:02.0").Ids(0x534e, 0x494f).MemBar(0, 0xfe000000, 0x400).OpenResource(0);
    // With this file closed the bridge's bus numbers cannot be read from its configuration space,
    // yet the card on bus 1 must still be found. The bridge also has them in its
    // secondary_bus_number and subordinate_bus_number attributes.
    sys.Add("00:03.0").CloseConfig();
    const std::optional<std::string> prefix =
        unprivileged::CommandPrefix("'" TARVEX_BINARY "' --version");
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run the build's binary here";
    const std::string list =
        *prefix + "env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() + "' '" TARVEX_BINARY "' list";
    // Expected word for word in both runs below, whether or not another card opens.
    const std::string why = "tarvex: the 0101 card at 00:04.0 is not opened: cannot read " +
                            sys.Add("00:04.0").Dir() + "/config: permission denied\n";

    Output r = Shell(list);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 494f 01:02.0 0xfe000000\n");
    // Compared whole, so the bridge must not be complained about: its config file is closed as
    // well, but it is no card.
    EXPECT_EQ(r.err, why);

    // Now neither card can be read. Each is named with its own file, in device order, and the
    // closing message and status 1 say that no card is left.
    sys.Add("01:02.0").CloseConfig();
    r = Shell(list);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, why + "tarvex: the 494f card at 01:02.0 is not opened: cannot read " +
                         sys.Add("01:02.0").Dir() +
                         "/config: permission denied\ntarvex: no TARVEX card found\n");
}

TEST_F(CardCommands, HelpOfEachCommand) {
    Use(TARVEX_DEMO_MACHINE);
    for (const char* command :
         {"list", "get", "set", "dir", "status", "reset", "irq", "monitor", "sim"}) {
        // Most of these commands need operands, and none are given: --help has to win over the
        // missing-operand error, exit with 0 and print to standard output.
        const Output r = Tarvex(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("Usage: tarvex ") + command, 0), 0u) << r.out;
    }
}

}  // namespace
