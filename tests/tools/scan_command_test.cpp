// SPDX-License-Identifier: MIT
// `tarvex scan` as a user runs it: on fake trees, and on this machine beside lspci.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_sysfs.h"
#include "support/shell.h"
#include "support/unprivileged.h"

namespace {

using shelltest::Output;
using shelltest::Shell;

// Without a PCI ID database, so that the registry's descriptions do not depend on
// the version installed.
Output Tarvex(const std::string& args, const std::string& root) {
    // The root and the binary's path stand in single quotes, so neither may hold one itself. args
    // goes in bare: the shell splits it into words, so one string can carry several options or
    // none.
    return Shell("ZYNDRVX_ROOT='" + root + "' TARVEX_PCI_IDS=/nonexistent '" TARVEX_BINARY "' " +
                 args);
}

// getline drops the line ends, so a last line compares the same with or without one. Repeated
// lines are kept: sorting hides a difference in order, but not a function listed twice.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The expected texts of the plain, JSON and verbose tests spell these values out, so a change here
// has to be made there too. The class is 24 bits, of which the scan shows the upper 16: 0x060401
// prints as 0604.
void BuildBench(fake::FakeSysfs& sys) {
    sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000).Revision(0x02);
    // Header type 1 marks a bridge, and Buses gives primary 0, secondary 1 and subordinate 1, the
    // numbers the bus tree prints. The secondary bus must match the card's address, 01:00.0, for
    // the card to sit behind this bridge.
    sys.Add("00:1e.0")
        .Ids(0x8086, 0x244e)
        .Class(0x060401)
        .Revision(0xd9)
        .Header(0x01)
        .Buses(0, 1, 1);
    // Command 0x0006 sets bits 1 and 2, memory decoding and bus mastering; the verbose scan
    // reports the second. The dwords at 0x10 and 0x14 are BAR0, a memory address, and BAR1, whose
    // low bit marks I/O space; both print raw, flag included.
    sys.Add("01:00.0")
        .Ids(0x534e, 0x0101)
        .Class(0x118000)
        .Subsystem(0x534e, 0x0002)
        .Command(0x0006)
        .Interrupt(1, 11)
        .Dword(0x10, 0xfe000000)
        .Dword(0x14, 0x0000e001);
}

// A revision of 0 leaves out the "(rev ..)" part, as the card's line shows. The whole text is
// compared, so order and line ends count too.
TEST(ScanCommand, PrintsOneLspciLinePerFunctionInScanOrder) {
    fake::FakeSysfs sys;
    BuildBench(sys);
    const Output r = Tarvex("scan", sys.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "00:00.0 0600: 8086:1237 (rev 02)\n"
              "00:1e.0 0604: 8086:244e (rev d9)\n"
              "01:00.0 1180: 534e:0101\n");
    EXPECT_EQ(r.err, "");
}

// As lspci -n lists them to a user who may not read their config files (mode 0600):
// from the attributes every user may read, the bus behind the bridge included.
TEST(ScanCommand, ListsFunctionsWhoseConfigTheUserCannotRead) {
    fake::FakeSysfs sys;
    BuildBench(sys);
    sys.Add("00:1e.0").CloseConfig();
    sys.Add("01:00.0").CloseConfig();
    const std::optional<std::string> prefix =
        unprivileged::CommandPrefix("'" TARVEX_BINARY "' --version");
    if (!prefix) GTEST_SKIP() << "an unprivileged user cannot run the build's binary here";
    Output r = Shell(*prefix + "env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() +
                     "' TARVEX_PCI_IDS=/nonexistent '" TARVEX_BINARY "' scan");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "00:00.0 0600: 8086:1237 (rev 02)\n"
              "00:1e.0 0604: 8086:244e (rev d9)\n"
              "01:00.0 1180: 534e:0101\n");
    EXPECT_EQ(r.err, "");

    r = Shell(*prefix + "env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() +
              "' TARVEX_PCI_IDS=/nonexistent '" TARVEX_BINARY "' scan --verbose");
    EXPECT_NE(
        r.out.find("01:00.0 1180: 534e:0101\n"
                   "\tSubsystem 534e:0002, header type 00, interrupt line 11\n"
                   "\tBAR0 00000000 BAR1 00000000 BAR2 00000000 BAR3 00000000 BAR4 00000000 "
                   "BAR5 00000000\n"
                   "\tROM 00000000\n"
                   "\tHeader read in part only (Command, BARs and ROM unknown): cannot read " +
                   sys.Add("01:00.0").Dir() + "/config: permission denied\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("bus 01 behind 00:1e.0: primary 00, secondary 01, subordinate 01"),
              std::string::npos)
        << r.out;
}

// JSON has no hexadecimal numbers, so the values come out in decimal: class 0x0600 is 1536, vendor
// 0x8086 is 32902, revision 0xd9 is 217. BAR0 0xfe000000 is 4261412864, above the signed 32-bit
// range, so printing it as a signed int would fail here. A revision of 0 is still written, unlike
// in the text form.
TEST(ScanCommand, JsonForScripts) {
    fake::FakeSysfs sys;
    BuildBench(sys);
    const Output r = Tarvex("scan --json", sys.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "[\n  {\"address\": \"00:00.0\", \"class\": 1536, \"vendor\": 32902, \"device\": 4663, "
        "\"revision\": 2, \"bar0\": 0},\n"
        "  {\"address\": \"00:1e.0\", \"class\": 1540, \"vendor\": 32902, \"device\": 9294, "
        "\"revision\": 217, \"bar0\": 0},\n"
        "  {\"address\": \"01:00.0\", \"class\": 4480, \"vendor\": 21326, \"device\": 257, "
        "\"revision\": 0, \"bar0\": 4261412864}\n]\n");
}

// The hardware key orders some values differently from the lines above it. Subsystem 534e:0002
// becomes SUBSYS_0002534E, device half first, and the last part packs device and function into one
// byte: 1e.0 gives 0x1e * 8 + 0 = F0. Without an ID database the two bridges fall back to "Device
// 8086:....", while the card still has a description of its own.
TEST(ScanCommand, VerboseAddsRegistersAndTheBusTree) {
    fake::FakeSysfs sys;
    BuildBench(sys);
    const Output r = Tarvex("scan --verbose", sys.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "00:00.0 0600: 8086:1237 (rev 02)\n"
        "\tSubsystem 0000:0000, header type 00, interrupt line 0\n"
        "\tBAR0 00000000 BAR1 00000000 BAR2 00000000 BAR3 00000000 BAR4 00000000 BAR5 00000000\n"
        "\tROM 00000000\n"
        "\tDescription \"Device 8086:1237\"\n"
        "\tHardware key PCI\\VEN_8086&DEV_1237&SUBSYS_00000000&REV_02\\4&1D5C3A00&0&00\n"
        "\tClass GUID {4D36E97D-E325-11CE-BFC1-08002BE10318}\n"
        "00:1e.0 0604: 8086:244e (rev d9)\n"
        "\tSubsystem 0000:0000, header type 01, interrupt line 0\n"
        "\tBAR0 00000000 BAR1 00000000 BAR2 00000000 BAR3 00000000 BAR4 00000000 BAR5 00000000\n"
        "\tROM 00000000\n"
        "\tDescription \"Device 8086:244e\"\n"
        "\tHardware key PCI\\VEN_8086&DEV_244E&SUBSYS_00000000&REV_D9\\4&1D5C3A00&0&F0\n"
        "\tClass GUID {4D36E97D-E325-11CE-BFC1-08002BE10318}\n"
        "01:00.0 1180: 534e:0101\n"
        "\tSubsystem 534e:0002, header type 00, interrupt line 11, bus mastering\n"
        "\tBAR0 fe000000 BAR1 0000e001 BAR2 00000000 BAR3 00000000 BAR4 00000000 BAR5 00000000\n"
        "\tROM 00000000\n"
        "\tDescription \"TARVEX PCI Express Digital I/O Card\"\n"
        "\tHardware key PCI\\VEN_534E&DEV_0101&SUBSYS_0002534E&REV_00\\4&1D5C4A11&0&00\n"
        "\tClass GUID {7A1C3E52-0B4D-4E8F-9C61-534E494F0101}\n"
        "\n"
        "Bus tree:\n"
        "bus 00, subordinate 01\n"
        "  bus 01 behind 00:1e.0: primary 00, secondary 01, subordinate 01\n");
}

// Only a sim command loads the simulator library, through the sim commands' module:
// the loader's account of the files it loads (LD_DEBUG=files) names neither for
// any other command.
TEST(ScanCommand, LoadsTheSimulatorOnlyForASimCommand) {
    fake::FakeSysfs sys;
    BuildBench(sys);
    const struct {
        const char* args;
        bool simulator;
    } cases[] = {
        {"scan", false},      {"scan --json", false}, {"scan --verbose", false},
        {"--version", false}, {"sim --help", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Shell is called directly because LD_DEBUG has to be in the program's environment. The
        // loader writes its account to standard error, so r.err is searched even though the
        // command succeeds.
        const Output r =
            Shell("LD_DEBUG=files ZYNDRVX_ROOT='" + sys.root() + "' '" TARVEX_BINARY "' " + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // libOrtex_32.so is the control: if it is not named, the loader gives no account, and the
        // absence of the simulator's names below would prove nothing. The skip leaves the whole
        // test, not just this case.
        if (r.err.find("file=libOrtex_32.so") == std::string::npos)
            GTEST_SKIP() << "the loader does not tell the files it loads: " << r.err;
        EXPECT_EQ(r.err.find("tarvex-sim-commands.so") != std::string::npos, c.simulator);
        EXPECT_EQ(r.err.find("libTarvexSim.so") != std::string::npos, c.simulator);
    }
}

// The reason is the first fault of the scan that is not an empty slot, which the
// scan meets at nearly every address; with none, the first empty slot.
TEST(ScanCommand, FindingNothingIsAnErrorWithTheFirstReason) {
    // In the last case 00:00.0 exists with an empty configuration file, so its read error wins
    // over the empty slots at the other addresses. In the second case each slot is empty, and the
    // first address scanned, 00:00.0, gives the reason.
    const struct {
        const char* what;
        std::function<void(fake::FakeSysfs&)> build;  // null: no tree at all
        std::string err;                              // after "tarvex: no PCI function found: "
    } cases[] = {
        {"no PCI bus", nullptr,
         "no PCI bus: cannot open /nonexistent-tarvex-root/sys/bus/pci/devices (is sysfs "
         "mounted?): No such file or directory"},
        {"no function", [](fake::FakeSysfs&) {},
         "no PCI function 0000:00:00.0 (ROOT/sys/bus/pci/devices/0000:00:00.0/config does not "
         "exist)"},
        {"a configuration space that cannot be read",
         [](fake::FakeSysfs& sys) { sys.Add("00:00.0").ConfigSize(0); },
         "configuration offset 0xc is beyond the end of "
         "ROOT/sys/bus/pci/devices/0000:00:00.0/config (0 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeSysfs sys;
        if (c.build) c.build(sys);
        // The path for the case without a tree also stands in that case's expected text, so the
        // two must change together.
        const std::string root = c.build ? sys.root() : "/nonexistent-tarvex-root";
        const Output r = Tarvex("scan", root);
        std::string err = c.err;
        // The fake tree's path is known only at run time, so the table writes ROOT for it. One
        // replacement is enough, as no text holds ROOT twice; the first case has none and stays as
        // it is.
        if (const size_t at = err.find("ROOT"); at != std::string::npos) err.replace(at, 4, root);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tarvex: no PCI function found: " + err + "\n");
    }
}

// A scan of this root, which does not exist, would end with status 1. Statuses 0 and 2 therefore
// show that help, version and usage errors are settled without needing a PCI bus.
TEST(ScanCommand, HelpVersionAndUsageErrors) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // part of standard output
        const char* err;  // part of standard error
    };
    // Errors before a command point to 'tarvex --help', those inside scan to 'tarvex scan --help'.
    // A leading -- ends only the options of tarvex itself, so the --help after scan still reaches
    // scan.
    const Case cases[] = {
        {"--help", 0, "Usage: tarvex [--help] [--version] COMMAND", ""},
        {"scan --help", 0, "Usage: tarvex scan [-v|--verbose]", ""},
        {"--version", 0, "tarvex 0.1.0\n", ""},
        {"", 2, "", "tarvex: no command given\nTry 'tarvex --help'."},
        {"frobnicate", 2, "", "tarvex: unknown command 'frobnicate'"},
        {"--bogus", 2, "", "tarvex: unknown option '--bogus'"},
        {"scan --bogus", 2, "", "tarvex: unknown option '--bogus'\nTry 'tarvex scan --help'."},
        {"scan extra", 2, "", "tarvex: unexpected argument 'extra'"},
        {"scan --verbose=yes", 2, "", "tarvex: option '--verbose' takes no value"},
        {"-- scan --help", 0, "Usage: tarvex scan", ""},
        {"-V", 0, "tarvex 0.1.0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Output r = Tarvex(c.args, "/nonexistent-tarvex-root");
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(ScanCommand, ListsTheSimulatedDemoMachine) {
    const Output r = Shell("TARVEX_SIM='" TARVEX_DEMO_MACHINE
                           "' TARVEX_SIM_STATE=private '" TARVEX_BINARY "' scan");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = SortedLines(r.out);
    // The count catches functions lost or added anywhere in the machine, and the loop below pins
    // the two cards. It looks for whole lines, so a card that began to show a revision would no
    // longer be found.
    EXPECT_EQ(lines.size(), 14u) << r.out;
    for (const char* card : {"01:00.0 1180: 534e:0101", "02:00.0 1180: 534e:494f"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), card), lines.end()) << card;
}

// lspci names functions of other PCI domains with a domain prefix; the library
// scans domain 0, whose names lspci then also writes without one.
std::vector<std::string> LspciDomainZero(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : SortedLines(text)) {
        if (line.size() > 5 && line[4] == ':' && line[7] == ':') {
            // "0000:00:1f.0" loses its first five characters and becomes "00:1f.0", while a line
            // of "0001:00:1f.0" is dropped.
            if (line.compare(0, 5, "0000:") == 0) lines.push_back(line.substr(5));
        } else {
            lines.push_back(line);
        }
    }
    // Cutting the prefix changes the text a line sorts by, and the caller compares with a list
    // sorted on the final text.
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(ScanCommand, MatchesLspciOnThisMachine) {
    if (!std::filesystem::is_directory("/sys/bus/pci/devices"))
        GTEST_SKIP() << "this machine has no /sys/bus/pci";
    if (Shell("command -v lspci").status != 0)
        GTEST_SKIP() << "lspci (Debian package pciutils) is not installed";
    // An inherited ZYNDRVX_ROOT would point the scan at another tree, while lspci would still list
    // this machine.
    const Output ours = Shell("env -u ZYNDRVX_ROOT '" TARVEX_BINARY "' scan");
    const Output lspci = Shell("lspci -n");
    ASSERT_EQ(ours.status, 0) << ours.err;
    ASSERT_EQ(lspci.status, 0) << lspci.err;
    EXPECT_EQ(SortedLines(ours.out), LspciDomainZero(lspci.out));
}

}  // namespace

namespace {

// The quoted fields of an `lspci -mm` line, after its slot.
std::vector<std::string> QuotedFields(const std::string& line) {
    std::vector<std::string> fields;
    // Each turn starts on an opening quote and leaves at on the closing one, so at + 1 goes on to
    // the next opening quote: "a" "" "b" gives a, an empty field and b. The empty field has to
    // stay, or the later ones would move down an index. An opening quote without a partner ends
    // the loop, and its text is dropped.
    for (size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1)) {
        const size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        fields.push_back(line.substr(at + 1, end - at - 1));
        at = end;
    }
    return fields;
}

TEST(ScanCommand, RecordsOfThisMachineCarryTheNamesLspciShows) {
    if (!std::filesystem::is_directory("/sys/bus/pci/devices"))
        GTEST_SKIP() << "this machine has no /sys/bus/pci";
    if (Shell("command -v lspci").status != 0 ||
        !std::filesystem::exists("/usr/share/misc/pci.ids"))
        GTEST_SKIP() << "lspci and pci.ids (Debian packages pciutils, pci.ids) are not installed";
    // Both overrides are unset, so that the scan sees the real machine and the names come from the
    // default database instead of one the caller chose.
    const Output ours =
        Shell("env -u ZYNDRVX_ROOT -u TARVEX_PCI_IDS '" TARVEX_BINARY "' scan --verbose");
    const Output lspci = Shell("lspci -mm");
    ASSERT_EQ(ours.status, 0) << ours.err;

    std::map<std::string, std::string> descriptions;  // by slot
    std::string slot;
    std::istringstream in(ours.out);
    for (std::string line; std::getline(in, line);) {
        // A line that is not indented starts a function, and its first seven characters, such as
        // "00:1e.0", are the slot for the indented lines after it. The bus tree at the end sets
        // slot too, but no description follows it there.
        if (!line.empty() && line[0] != '\t') slot = line.substr(0, 7);
        const std::string tag = "\tDescription \"";
        if (line.rfind(tag, 0) == 0)
            descriptions[slot] = line.substr(tag.size(), line.size() - tag.size() - 1);
    }
    std::istringstream listing(lspci.out);
    int compared = 0;
    for (std::string line; std::getline(listing, line);) {
        const std::vector<std::string> f = QuotedFields(line);
        // After the slot come class, vendor and device, so f[1] and f[2] are the names of vendor
        // and device. A slot with a domain prefix has a digit at index 2 where the colon would be.
        if (f.size() < 3 || line.size() < 7 || line[2] != ':') continue;  // other domains
        // Vista and later keep the name after "@file.inf,%key%;", and the pass takes
        // it up to the next comma or semicolon.
        std::string name = f[1] + " " + f[2];
        // The cut is made on the joined name, so a comma in the vendor's part loses the device as
        // well: "Maker, Inc. Bridge" is compared as "Maker". A name without either character stays
        // whole.
        name = name.substr(0, name.find_first_of(",;"));
        // For a slot that tarvex did not list, operator[] gives an empty string, so a function
        // missing from the scan fails here too.
        EXPECT_EQ(descriptions[line.substr(0, 7)], name) << line;
        ++compared;
    }
    // Without this the test would pass when lspci printed nothing, or when no line had the
    // expected form.
    EXPECT_GT(compared, 0);
}

}  // namespace
