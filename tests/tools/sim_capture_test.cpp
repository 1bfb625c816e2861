// SPDX-License-Identifier: MIT
// A PC as a machine file, as a user makes one to send us: tarvex sim capture of a
// machine and tarvex sim import of an lspci dump, each checked by running tarvex on
// the file made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "support/fake_sysfs.h"
#include "support/shell.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Output;
using shelltest::Shell;

// Gives each test an empty directory for the dump it writes and the machine file tarvex makes. The
// parameterized fixtures below derive from it and so share its helpers.
class SimCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process ID keeps test programs that run at the same time apart. Tests within one
        // process get the same path one after the other, so each relies on TearDown having removed
        // it.
        dir = fs::temp_directory_path() / ("tarvex-capture-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    // Some tests check that a failed import leaves no file at Made(), which a file left by an
    // earlier test would spoil.
    void TearDown() override { fs::remove_all(dir); }

    // tarvex on a machine file, with state of its own and no PCI names.
    static Output OnMachine(const std::string& machine, const std::string& args) {
        // The machine's path is put in single quotes and may not contain one, while args is left
        // for the shell to split. Callers that pass a path inside args quote it themselves.
        return Shell("TARVEX_SIM='" + machine +
                     "' TARVEX_SIM_STATE=private TARVEX_PCI_IDS=/nonexistent '" TARVEX_BINARY "' " +
                     args);
    }
    // Only names the file: it exists once a capture or an import has succeeded.
    std::string Made() const { return (dir / "made.toml").string(); }

    fs::path dir;
};

// Returns one text, not a list, so that a failed comparison shows both listings whole. Each line
// gets a line end back, also a last one that had none, and empty text stays empty.
std::string Sorted(const std::string& lines) {
    std::istringstream in(lines);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::sort(all.begin(), all.end());
    std::string out;
    for (const std::string& line : all) out += line + "\n";
    return out;
}

// A file that cannot be opened gives an empty string, not an error, so callers look for text they
// expect or check that the result is not empty.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CaptureRoundTrip : public SimCapture, public ::testing::WithParamInterface<const char*> {};

// The machine file made from a simulated machine runs as that machine: the same
// scan, registry data and bus tree, the same cards under the same IDs.
TEST_P(CaptureRoundTrip, TheCapturedFileScansAsTheMachine) {
    const std::string machine = GetParam();
    // Made() is both the output of this command and the machine of the runs below, so a failed
    // capture has to stop the test here.
    const Output capture = OnMachine(machine, "sim capture --output '" + Made() + "'");
    ASSERT_EQ(capture.status, 0) << capture.err;
    EXPECT_EQ(capture.out, "");
    // The status is compared with that of the original run, not with 0: what matters is that both
    // files behave alike, whatever list returns for a machine.
    for (const char* args : {"scan --verbose", "list"}) {
        const Output original = OnMachine(machine, args);
        const Output made = OnMachine(Made(), args);
        EXPECT_EQ(made.status, original.status) << args << ": " << made.err;
        EXPECT_EQ(made.out, original.out) << args;
    }
}

INSTANTIATE_TEST_SUITE_P(RepositoryMachines, CaptureRoundTrip,
                         ::testing::Values(TARVEX_DEMO_MACHINE, TARVEX_TEST_MACHINES "/bench.toml",
                                           TARVEX_CARDLIB_MACHINES "/second_root.toml",
                                           TARVEX_CARDLIB_MACHINES "/five_cards.toml",
                                           TARVEX_CARDLIB_MACHINES "/unassigned.toml",
                                           TARVEX_CARDLIB_MACHINES "/bridge_off.toml"),
                         [](const auto& param) {
                             std::string name = fs::path(param.param).stem().string();
                             std::replace(name.begin(), name.end(), '_', 'X');
                             return name;
                         });

// The real backend on a fake tree that shows 64 bytes, as the kernel does without
// root: the file holds what could be read, and capture says so.
TEST_F(SimCapture, WhatTheCallerMayReadIsCapturedAndSaidSo) {
    // Both functions are cut to 64 bytes, 0x00 to 0x3f. That covers the IDs, the class and the
    // BARs, which is enough for the made file to be scanned again at the end.
    fake::FakeSysfs sys;
    sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000).ConfigSize(64);
    sys.Add("00:01.0")
        .Ids(0x534e, 0x0101)
        .Class(0x118000)
        .MemBar(0, 0xfd000000, 0x400000)
        .ConfigSize(64);
    // TARVEX_SIM is unset so that an inherited value cannot put a simulated machine in place of
    // the fake tree.
    const Output capture = Shell("env -u TARVEX_SIM ZYNDRVX_ROOT='" + sys.root() +
                                 "' '" TARVEX_BINARY "' sim capture --output '" + Made() + "'");
    ASSERT_EQ(capture.status, 0) << capture.err;
    EXPECT_NE(capture.err.find("without root the kernel shows only the first 64 bytes"),
              std::string::npos)
        << capture.err;
    const std::string made = FileText(Made());
    // With 64 bytes the last dword is at 0x3c and the next would be at 0x40, so these two checks
    // mark the exact end of what was read. Filling the rest with zeros would present unread
    // registers as known.
    EXPECT_NE(made.find("0x3c = "), std::string::npos);
    EXPECT_EQ(made.find("0x40 = "), std::string::npos) << "nothing past what was read";
    EXPECT_NE(made.find("kind = \"0101\"\ncard_id = 0"), std::string::npos) << made;
    EXPECT_EQ(OnMachine(Made(), "scan").out, "00:00.0 0600: 8086:1237\n00:01.0 1180: 534e:0101\n");
}

struct DumpCase {
    const char* name;
    const char* dump;    // of tests/tools/fixtures
    // The expected listing was stored along with the dump, so this test needs no lspci on the
    // machine that runs it.
    const char* lspciN;  // lspci -n of the same machine
};

// googletest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failure would show the bytes of the struct, which are mostly pointers.
void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportRoundTrip : public SimCapture, public ::testing::WithParamInterface<DumpCase> {};

// tarvex scan on the file made from a dump equals lspci -n of the dump's machine,
// but for device 31 function 7, which the scan never probes.
TEST_P(ImportRoundTrip, TheImportedFileScansAsLspciListedTheMachine) {
    const std::string fixtures = TARVEX_TOOL_FIXTURES "/";
    const Output import = Shell("'" TARVEX_BINARY "' sim import --output '" + Made() + "' '" +
                                fixtures + GetParam().dump + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    const Output scan = OnMachine(Made(), "scan");
    ASSERT_EQ(scan.status, 0) << scan.err;
    // The same line is left out of the expected list, on whichever bus it stands. The doubled
    // backslash reaches grep as a single one, so the dot matches only a dot.
    const Output lspci = Shell("grep -v '^..:1f\\.7 ' '" + fixtures + GetParam().lspciN + "'");
    // The order of the functions is not compared: the scan follows its own, and the listing need
    // not share it.
    EXPECT_EQ(Sorted(scan.out), Sorted(lspci.out));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportRoundTrip,
                         ::testing::Values(DumpCase{"DevelopmentVm", "dev-vm.lspci-xxx",
                                                    "dev-vm.lspci-n"},
                                           DumpCase{"QemuWithASecondRootBus", "qemu-tree.lspci-xxx",
                                                    "qemu-tree.lspci-n"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The forms of a dump that lspci -F reads, each made from a dump of the development
// VM: the import's scan equals what lspci -F prints of the same file.
struct DumpVariant {
    const char* name;
    // Has to be one of the dev-vm dumps, because the test counts the functions against
    // dev-vm.lspci-n whatever the row.
    const char* dump;  // of tests/tools/fixtures
    // Gets the whole text of the dump and returns the text to import. An empty result means the
    // edit found nothing to change, and fails the test.
    std::string (*edit)(const std::string&);
};

void PrintTo(const DumpVariant& c, std::ostream* os) {
    *os << c.name;
}

// edit gets the line without its end and has to add one itself. That lets an edit change the line
// end, drop a line or double it. The lambdas passed here capture nothing, as a plain function
// pointer requires.
std::string EachLine(const std::string& text, std::string (*edit)(const std::string& line)) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) out += edit(line);
    return out;
}

// An offset has two digits, or three from 0x100 on, so the first ": " is at index 2 in "00: 86"
// and at 3 in "100: 00". In "00:05.0 ..." the colon at index 2 has no space after it. Bytes never
// contain a dot, so a line with one is text.
bool IsBytesLine(const std::string& line) {
    const size_t colon = line.find(": ");
    return (colon == 2 || colon == 3) && line.find('.') == std::string::npos;
}

// toupper is undefined for negative values other than EOF, and char may be signed, hence the step
// through unsigned char.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return text;
}

// Lets the rows that test a dump as it stands go through the same call as the edited ones.
std::string Unchanged(const std::string& text) {
    return text;
}

// Address lines and details keep their case, so a failure points at the reading of the bytes. The
// offset is raised along with them: "a0: 8f" becomes "A0: 8F".
std::string UpperCaseBytes(const std::string& text) {
    return EachLine(text, [](const std::string& line) {
        return (IsBytesLine(line) ? Upper(line) : line) + "\n";
    });
}

// Changes the first match only. If from is absent the result is empty, so a fixture that no longer
// has the line fails the test instead of passing unedited.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? "" : text.replace(at, from.size(), to);
}

// The address 05 has no letter to raise, so the device is moved to 1F. The line end in front ties
// the match to the start of a line. Function 0 is used, as function 7 of that device would be left
// out of the comparison.
std::string UpperCaseDevice(const std::string& text) {
    return Replaced(text, "\n00:05.0 ", "\n00:1F.0 ");
}

// The same move in the long form, with the domain in front: domain 0 has to be accepted and the
// scan still prints the short address.
std::string UpperCaseDomainAddress(const std::string& text) {
    return Replaced(text, "\n00:05.0 ", "\n0000:00:1E.0 ");
}

// The test writes the file in binary mode, so these line ends reach it as they are.
std::string CrLf(const std::string& text) {
    return EachLine(text, [](const std::string& line) { return line + "\r\n"; });
}

// Removes the separators, so that an address line directly follows the last bytes of the function
// before it.
std::string NoBlankLines(const std::string& text) {
    return EachLine(text,
                    [](const std::string& line) { return line.empty() ? line : line + "\n"; });
}

// An empty line becomes two and the others keep their single end, so a run of blank lines has to
// count as one separator.
std::string TwoBlankLines(const std::string& text) {
    return EachLine(text,
                    [](const std::string& line) { return line + (line.empty() ? "\n\n" : "\n"); });
}

class DumpVariants : public SimCapture, public ::testing::WithParamInterface<DumpVariant> {};

TEST_P(DumpVariants, ScanAsLspciReadsThem) {
    if (Shell("command -v lspci").status != 0) GTEST_SKIP() << "no lspci here";
    const std::string path = (dir / "dump.txt").string();
    const std::string text =
        GetParam().edit(FileText(TARVEX_TOOL_FIXTURES "/" + std::string(GetParam().dump)));
    ASSERT_FALSE(text.empty());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the commands below open it.
    std::ofstream(path, std::ios::binary) << text;
    const Output lspci = Shell("lspci -F '" + path + "' -n | grep -v '^..:1f\\.7 '");
    const auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    // Guards the reference itself: if lspci skipped a function of the edited dump and the import
    // did too, the two lists would still agree. The stored listing is counted unfiltered, so it
    // must have no line for function 1f.7.
    ASSERT_EQ(lines(lspci.out), lines(FileText(TARVEX_TOOL_FIXTURES "/dev-vm.lspci-n")))
        << "lspci -F reads every function: " << lspci.out;
    const Output import =
        Shell("'" TARVEX_BINARY "' sim import --output '" + Made() + "' '" + path + "'");
    ASSERT_EQ(import.status, 0) << import.err;
    const Output scan = OnMachine(Made(), "scan");
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(Sorted(scan.out), Sorted(lspci.out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DumpVariants,
    ::testing::Values(DumpVariant{"LspciX", "dev-vm.lspci-x", Unchanged},
                      DumpVariant{"LspciXxx", "dev-vm.lspci-xxx", Unchanged},
                      DumpVariant{"LspciVxxx", "dev-vm.lspci-vxxx", Unchanged},
                      DumpVariant{"LspciVvxxx", "dev-vm.lspci-vvxxx", Unchanged},
                      DumpVariant{"UpperCaseBytes", "dev-vm.lspci-xxx", UpperCaseBytes},
                      DumpVariant{"UpperCaseDetailedBytes", "dev-vm.lspci-vvxxx", UpperCaseBytes},
                      DumpVariant{"UpperCaseDevice", "dev-vm.lspci-xxx", UpperCaseDevice},
                      DumpVariant{"UpperCaseDomainAddress", "dev-vm.lspci-xxx",
                                  UpperCaseDomainAddress},
                      DumpVariant{"CrLf", "dev-vm.lspci-vxxx", CrLf},
                      DumpVariant{"NoBlankLines", "dev-vm.lspci-xxx", NoBlankLines},
                      DumpVariant{"TwoBlankLines", "dev-vm.lspci-vxxx", TwoBlankLines}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SimCapture, AMissingDumpIsSaidNotToExist) {
    const Output r = Shell("'" TARVEX_BINARY "' sim import --output '" + Made() + "' /nonexistent");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent does not exist"), std::string::npos) << r.err;
    // The failed import must not leave an empty or partial machine file that a later run could
    // take for a good one.
    EXPECT_FALSE(fs::exists(Made()));
}

TEST_F(SimCapture, AnImportedDumpOfSecondRootBusesAndCardsSaysWhatItCannotKnow) {
    ASSERT_EQ(Shell("'" TARVEX_BINARY "' sim import --output '" + Made() +
                    "' '" TARVEX_TOOL_FIXTURES "/qemu-tree.lspci-xxx'")
                  .status,
              0);
    const std::string made = FileText(Made());
    // The dump has functions on buses that start at two roots, 0x00 and 0x40, and the import has
    // to name both in the file.
    EXPECT_NE(made.find("root_buses = [0x00, 0x40]"), std::string::npos);
    // A dump holds configuration space alone, and the card's ID is read through its memory window.
    // The import therefore writes 0 and says in the file that this was not read.
    EXPECT_NE(made.find("card_id = 0  # its window could not be read"), std::string::npos);
}

struct BadDump {
    const char* name;
    std::string text;
    // Starts with the line number, as in "3: ...", or with a space when the fault belongs to the
    // dump as a whole, as in " no function in the dump".
    const char* message;  // after "FILE:"
};

void PrintTo(const BadDump& c, std::ostream* os) {
    *os << c.name;
}

class BadDumps : public SimCapture, public ::testing::WithParamInterface<BadDump> {};

// Makes count lines of 16 zero bytes, starting at line from: Lines(4) covers offsets 00 to 30, the
// 64 bytes a function needs at least, and Lines(1, 2) is the single line "20: 00 ...".
std::string Lines(int count, int from = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%02x:", (from + i) * 16);
        text += line;
        for (int b = 0; b < 16; ++b) text += " 00";
        text += "\n";
    }
    return text;
}

TEST_P(BadDumps, AreRefusedWithFileAndLine) {
    const std::string path = (dir / "dump.txt").string();
    std::ofstream(path) << GetParam().text;
    const Output r =
        Shell("'" TARVEX_BINARY "' sim import --output '" + Made() + "' '" + path + "'");
    EXPECT_EQ(r.status, 1);
    // The path comes straight before the message, so the line number in it is checked as well as
    // the wording.
    EXPECT_NE(r.err.find(path + ":" + GetParam().message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Made())) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadDumps,
    ::testing::Values(
        BadDump{"BytesBeforeAnAddress", Lines(4),
                "1: configuration bytes before the first address line"},
        BadDump{"OffsetOutOfSequence", "00:00.0 Host bridge\n" + Lines(1) + Lines(1, 2),
                "3: configuration bytes at offset 20 where offset 10 comes next"},
        BadDump{"ShortLine", "00:00.0 Host bridge\n00: 86 80 37\n",
                "2: a line of configuration bytes holds 16 bytes"},
        BadDump{"NotHexadecimal",
                "00:00.0 x\n00: 86 80 37 12 03 01 00 00 02 00 00 06 00 00 zz 00\n",
                "2: configuration bytes must be two hexadecimal digits each"},
        BadDump{"NotAnAddress", "hello world\n", "1: expected an address line"},
        BadDump{"DeviceOutOfRange", "00:20.0 x\n", "1: no PCI function at 00:20.0"},
        BadDump{"FunctionTwice", "00:00.0 x\n" + Lines(4) + "00:00.0 x\n",
                "6: function 00:00.0 appears twice"},
        BadDump{"AnotherDomain", "0001:00:00.0 x\n" + Lines(4),
                "1: function 0001:00:00.0 is in PCI domain 0001"},
        BadDump{"FewerThan64Bytes", "00:00.0 x\n" + Lines(2),
                " function 00:00.0 has fewer than 64 bytes"},
        BadDump{"Empty", "\n\n", " no function in the dump"},
        BadDump{"NegativeBus", "-1:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"SignedBus", "+f:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"SpaceBeforeTheBus", " 1:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"SignedDevice", "00:+1.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"PrefixedBus", "0x:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"JunkAfterTheAddress", "00:00.0junk\n" + Lines(4), "1: expected an address line"},
        BadDump{"NegativeBusInDomain0", "0000:-1:00.0 x\n" + Lines(4),
                "1: expected an address line"},
        BadDump{"JunkAfterADomainAddress", "0000:00:00.0junk\n" + Lines(4),
                "1: expected an address line"},
        BadDump{"ShortDomain", "000:00:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"UpperCasePrefixedBus", "0X:00.0 x\n" + Lines(4), "1: expected an address line"},
        BadDump{"AddressWithoutDescription", "00:00.0\n" + Lines(4), "1: expected an address line"},
        BadDump{"UpperCaseNotHexadecimal",
                "00:00.0 x\n00: 86 80 37 12 03 01 00 00 02 00 00 06 00 00 ZZ 00\n",
                "2: configuration bytes must be two hexadecimal digits each"},
        BadDump{"DetailsBeforeAnAddress", "\tControl: I/O-\n00:00.0 x\n" + Lines(4),
                "1: an indented line of lspci -v details belongs between"},
        BadDump{"DetailsAfterTheBytes", "00:00.0 x\n" + Lines(4) + "\tControl: I/O-\n",
                "6: an indented line of lspci -v details belongs between"},
        BadDump{"DetailsAfterABlankLine", "00:00.0 x\n" + Lines(4) + "\n\tControl: I/O-\n",
                "7: an indented line of lspci -v details belongs between"},
        BadDump{"BytesAfterABlankLine", "00:00.0 x\n" + Lines(2) + "\n" + Lines(2, 2),
                "5: configuration bytes after a blank line, before any address line"},
        BadDump{"NegativeOffset",
                "00:00.0 x\n-0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" + Lines(3, 1),
                "2: an offset must be hexadecimal"},
        BadDump{"SpaceBeforeTheOffset",
                "00:00.0 x\n 0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" + Lines(3, 1),
                "2: an offset must be hexadecimal"},
        BadDump{"PrefixedOffset",
                "00:00.0 x\n0x: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" + Lines(3, 1),
                "2: an offset must be hexadecimal"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
