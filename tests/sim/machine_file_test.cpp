// SPDX-License-Identifier: MIT
// Machine files: what a bad file is told, and what a good one gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "machine.h"

namespace {

namespace fs = std::filesystem;

// Writes small TOML machine files to a temporary folder, passes them to ReadMachineFile and checks
// the error text or the MachineDesc that comes back. The fixture gives each of its tests a folder
// of its own, and Write returns the path to hand to the reader. Bad files are rows of one table
// run through a parameterised test, which also checks that a refused file leaves the description
// alone. Separate tests cover the limits on nesting and size, the way paths are shown, and the
// values read from good files.
class MachineFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process ID and the test's name keep runs that go on at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("tarvex-machine-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name of a parameterised test holds a slash, as in
        // OneClearMessageAndNothingLoaded/Syntax, so this may have to make two levels of folder.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before a caller can read it.
        std::ofstream(path) << text;
        return path.string();
    }

    fs::path dir;
};

// Builds the deeply nested texts; 0 times gives an empty string.
std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

constexpr const char* kCard = R"(
[[card]]
address = "01:00.0"
kind = "0101"
card_id = 2
bar0 = 0xfd000000
)";

constexpr const char* kBridge = R"(
[[function]]
address = "00:1e.0"
id = "8086:244e"
header_type = 1
bus_numbers = [0, 1, 1]
)";

// One row of the table. The name also becomes part of the gtest test name, so it must be unique
// and made of letters and digits.
struct BadFile {
    const char* name;
    std::string text;
    std::string message;  // follows "bad.toml:"
};

// gtest finds this overload by argument type and prints the name for a row; without it, the output
// would be a dump of the object's raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture's temporary folder to the table's parameter, so that GetParam and Write are
// both at hand in one test.
class BadMachineFiles : public MachineFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadMachineFiles, OneClearMessageAndNothingLoaded) {
    fs::create_directories(dir / "folder");
    // For the rows whose registry file is a folder or a pipe. Simply opening a pipe for reading
    // waits until somebody opens it for writing, and nobody does here, so the reader must refuse
    // it without hanging.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string path = Write("bad.toml", GetParam().text);
    tarvexsim::MachineDesc desc;
    // A marker: were the description reset or partly filled before the file is refused, this would
    // change.
    desc.path = "untouched";
    std::string error;
    EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(error.rfind(path + ":", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_LT(error.size(), 1024u) << "a short message, whatever the file holds";
    // No control character may reach a terminal through an error. The cast matters where char is
    // signed, since bytes from 0x80 up would otherwise compare as negative.
    for (const char c : error) ASSERT_GE(static_cast<unsigned char>(c), 0x20) << error;
    EXPECT_EQ(desc.path, "untouched");
    EXPECT_TRUE(desc.cards.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMachineFiles,
    ::testing::Values(
        BadFile{"Syntax", "os = \"win7\n", "1: "},
        BadFile{"UnknownKey", "os = \"xp\"\ncolour = 1\n",
                "2: unknown key 'colour' in the machine file"},
        BadFile{"UnknownCardKey", std::string(kCard) + "speed = 3\n",
                "7: unknown key 'speed' in [[card]]"},
        BadFile{"UnknownInterruptKey",
                "[[function]]\naddress = \"00:00.0\"\nid = \"8086:1237\"\n"
                "interrupt = { pin = 1, line = 5, edge = true }\n",
                "4: unknown key 'edge' in interrupt"},
        BadFile{"MissingKey", "[[card]]\naddress = \"01:00.0\"\nkind = \"0101\"\ncard_id = 0\n",
                "1: [[card]] needs the key 'bar0'"},
        BadFile{"DuplicateAddress",
                "[[function]]\naddress = \"01:00.0\"\nid = \"8086:1237\"\n" + std::string(kCard),
                "5: address 01:00.0 is already described at line 1"},
        BadFile{
            "CardIdOutOfRange",
            "[[card]]\naddress = \"01:00.0\"\nkind = \"0101\"\ncard_id = 4\nbar0 = 0xfd000000\n",
            "4: card_id must be an integer from 0 to 3"},
        BadFile{
            "UnknownKind",
            "[[card]]\naddress = \"01:00.0\"\nkind = \"0102\"\ncard_id = 0\nbar0 = 0xfd000000\n",
            "3: kind \"0102\" must be \"0101\" or \"494f\""},
        BadFile{
            "MisalignedBar0",
            "[[card]]\naddress = \"01:00.0\"\nkind = \"0101\"\ncard_id = 0\nbar0 = 0xfd001000\n",
            "5: bar0 0xfd001000 is not aligned to the card's window of 0x400000 bytes"},
        BadFile{
            "CardWindowsOverlap",
            std::string(kCard) + "[[card]]\naddress = \"02:00.0\"\nkind = \"494f\"\ncard_id = "
                                 "1\nbar0 = 0xfd3ffc00\n",
            "7: the window of the card at 02:00.0 overlaps that of the card at 01:00.0 (line 2)"},
        BadFile{"FunctionBarInsideACardWindow",
                "[[function]]\naddress = \"00:19.0\"\nid = \"8086:10de\"\nbars = [0xfd100000]\n" +
                    std::string(kCard),
                "1: BAR 0xfd100000 of 00:19.0 lies inside the window of the card at 01:00.0"},
        BadFile{"BadAddress", "[[function]]\naddress = \"1:0.0\"\nid = \"8086:1237\"\n",
                "2: address \"1:0.0\" is not a PCI address"},
        BadFile{"DeviceNumberTooHigh", "[[function]]\naddress = \"00:20.0\"\nid = \"8086:1237\"\n",
                "2: address \"00:20.0\" is not a PCI address"},
        BadFile{"BadId", "[[function]]\naddress = \"00:00.0\"\nid = \"8086-1237\"\n",
                "3: id \"8086-1237\" is not two 4-digit hexadecimal IDs"},
        BadFile{"BadClass",
                "[[function]]\naddress = \"00:00.0\"\nid = \"8086:1237\"\nclass = \"0600\"\n",
                "4: class \"0600\" is not 6 hexadecimal digits"},
        BadFile{"UnknownOs", "os = \"win11\"\n", "1: os \"win11\" is none of"},
        BadFile{"HalfALoopback", std::string(kCard) + "J6 = \"loopback\"\nJ8 = [1, 2, 3]\n",
                "7: a loopback cable joins J6 and J8"},
        BadFile{"BadLevels", std::string(kCard) + "J6 = [1, 2]\n",
                "7: J6 must be \"loopback\" or the input levels [A, B, C]"},
        BadFile{"MissingRegistryFile", "[registry]\nfile = \"absent.reg\"\n", "2: registry file "},
        BadFile{"RegistryFileIsAFolder", "[registry]\nfile = \"folder\"\n",
                "/folder is a folder, not a file"},
        BadFile{"RegistryFileIsAPipe", "[registry]\nfile = \"pipe\"\n",
                "/pipe is not a regular file (a pipe, socket or device)"},
        BadFile{"RegistryFileIsADevice", "[registry]\nfile = \"/dev/null\"\n",
                "2: registry file /dev/null is not a regular file"},
        BadFile{"DottedKeyOf50000Parts", "a" + Repeat(".a", 49999) + " = 1\n",
                "1: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"DeepTableHeader", "os = \"xp\"\n\n[" + Repeat("a.", 64) + "a]\n",
                "3: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"DeepArrays", "os = \"xp\"\nx = [\n" + Repeat("[", 100) + Repeat("]", 100) + "]\n",
                "3: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"DottedKeyOf200000PartsAfterAFourQuoteString",
                "s = \"\"\"q\"\"\"\"\na" + Repeat(".a", 199999) + " = 1\n",
                "2: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"DottedKeyOf200000PartsAfterAFourQuoteLiteralString",
                "s = '''q''''\na" + Repeat(".a", 199999) + " = 1\n",
                "2: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"ArraysPastTheParsersOwnLimit", "x = " + Repeat("[", 100000) + "\n",
                "1: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"DeepInlineTables",
                "# x.y = \"{[\" is not a key\nx = " + Repeat("{a = ", 70) + "1" + Repeat("}", 70) +
                    "\n",
                "2: keys, tables and arrays nest more than 64 levels deep"},
        BadFile{"EscapesAndHugeValuesAreCut",
                "os = \"\\u001b[2J" + std::string(100000, 'x') + "\"\n",
                "1: os \"\\x1b[2J" + std::string(60, 'x') + "... (100004 bytes)\" is none of"},
        BadFile{"BadConfigOffset",
                "[[function]]\naddress = \"00:00.0\"\nid = \"8086:1237\"\nconfig = { 0x41 = 1 }\n",
                "4: config offset '0x41' must be a multiple of 4"},
        BadFile{"RootBusesWithoutBus0", "root_buses = [0x40]\n",
                "1: root_buses must hold bus 0, the root of every PC"},
        BadFile{"RootBusesOutOfOrder", "root_buses = [0, 0x80, 0x40]\n",
                "1: root_buses must be bus numbers in ascending order, each once"},
        BadFile{"WriteGapOnKind1", std::string(kCard) + "write_gap_us = 2.5\n",
                "7: write_gap_us applies only to kind \"494f\" cards"},
        BadFile{"TooManyBars",
                "[[function]]\naddress = \"00:01.0\"\nid = \"8086:244e\"\nheader_type = 1\n"
                "bars = [0, 0, 0]\n",
                "5: bars: a header of type 1 has 2 BARs"},
        BadFile{"RevisionTooHigh",
                "[[function]]\naddress = \"00:00.0\"\nid = \"8086:1237\"\nrevision = 256\n",
                "4: revision must be an integer from 0 to 255"},
        BadFile{"WindowOfADevice",
                "[[function]]\naddress = \"00:19.0\"\nid = \"8086:10de\"\n"
                "memory_window = \"none\"\n",
                "4: memory_window applies only to bridges (header_type = 1)"},
        BadFile{"WindowOffItsBoundary",
                std::string(kBridge) + "prefetch_window = [0xfd000000, 0xfd0fefff]\n",
                "7: prefetch_window [0xfd000000, 0xfd0fefff]: a bridge's window starts on a "
                "1 MiB boundary and ends just below one"},
        BadFile{"WindowBackwards",
                std::string(kBridge) + "memory_window = [0xfe000000, 0xfd0fffff]\n",
                "7: memory_window [0xfe000000, 0xfd0fffff] starts after its end; write \"none\""},
        BadFile{"WindowOfOneAddress", std::string(kBridge) + "memory_window = 0xfe000000\n",
                "7: memory_window must be [first, last], the addresses it forwards, or \"none\""},
        BadFile{"WindowPastFourGiB",
                std::string(kBridge) + "memory_window = [0xfe000000, 0x1000fffff]\n",
                "7: a window's last address must be an integer from 0 to 0xffffffff"},
        BadFile{"FunctionNotATable", "function = 1\n",
                "1: write each function as a [[function]] table"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MachineFile, NestingUpToTheLimitIsRead) {
    // A dotted key of 62 parts under [[function]] reaches level 64 (the array of
    // tables and its table count two), one of 63 parts goes past it; strings and
    // comments hold no levels.
    const struct {
        // Parts in the dotted key, the last x included; the loop repeats "x." one time fewer.
        size_t parts;
        const char* message;
    } cases[] = {
        {62, ":13: unknown key 'x' in [[function]]"},
        {63, ":13: keys, tables and arrays nest more than 64 levels deep"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(
            "deep.toml", "# [a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.a.b.c.d.e.f.g]\n" +
                             std::string(kCard) + "J6 = [1, 2, 3]  # " + Repeat("[", 100) + "\n" +
                             "[[function]]\naddress = \"00:00.0\"\nid = \"8086:1237\"\n" +
                             "config = { 0x40 = 1 }\n" + Repeat("x.", c.parts - 1) + "x = \"" +
                             Repeat("a.[{", 30) + "\"\n");
        tarvexsim::MachineDesc desc;
        std::string error;
        EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(MachineFile, NoLargerThanTheLimitIsRead) {
    const std::string path = (dir / "large.toml").string();
    // A file the size of the limit is read; a byte more, and it is refused unread.
    const std::string comment =
        "# " + std::string(tarvexsim::kMostMachineFileBytes - 3, 'x') + "\n";
    // Two bytes of "# ", the x's and one line break add up to exactly the limit. Binary mode keeps
    // the line break a single byte.
    std::ofstream(path, std::ios::binary) << comment;
    tarvexsim::MachineDesc desc;
    std::string error;
    // A file with nothing but a comment is a valid machine file, so the size alone is on trial
    // here.
    EXPECT_TRUE(tarvexsim::ReadMachineFile(path, desc, error)) << error;
    for (const uintmax_t size :
         {uintmax_t{tarvexsim::kMostMachineFileBytes} + 1, uintmax_t{100} << 20}) {
        // Growing the file fills it with zero bytes, which TOML does not allow. The exact message
        // expected below therefore shows that the size was judged and the contents were not
        // parsed.
        fs::resize_file(path, size);
        EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
        EXPECT_EQ(error, "machine file " + path + " is larger than 1 MB") << size;
    }
}

// The file name is written as two literals because a hexadecimal escape takes in as many digits as
// follow: joined, \x07 would swallow the b, a and d of "bad".
TEST_F(MachineFile, ItsPathIsShownSafely) {
    // Terminal escapes and a bell in the path are shown as \xHH, in every message.
    const std::string path = Write(
        "\x1b[2J\x07"
        "bad.toml",
        "os = \"win7\n");
    // The doubled backslashes stand for the escapes as visible text, the form the reader must
    // print.
    const std::string shown = (dir / "\\x1b[2J\\x07bad.toml").string();
    tarvexsim::MachineDesc desc;
    std::string error;
    EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
    EXPECT_EQ(error.rfind(shown + ":1: ", 0), 0u) << error;
    // With the file gone, the same path goes through the message for a file that cannot be opened,
    // which has to escape it as well.
    fs::remove(path);
    EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
    EXPECT_EQ(error, "cannot open machine file " + shown + ": no such file");
}

TEST_F(MachineFile, MissingFileIsNamed) {
    tarvexsim::MachineDesc desc;
    std::string error;
    const std::string path = (dir / "absent.toml").string();
    EXPECT_FALSE(tarvexsim::ReadMachineFile(path, desc, error));
    // There is no line to point at, so the path stands inside the sentence and not in front as a
    // path and line prefix.
    EXPECT_EQ(error, "cannot open machine file " + path + ": no such file");
}

TEST_F(MachineFile, GoodFileGivesOsCardsAndRegistry) {
    // The file has to exist, since a machine file that names a missing registry file is refused.
    Write("bench.reg", "Windows Registry Editor Version 5.00\n");
    // The os line comes before [registry], because in TOML a key after a table header belongs to
    // that table. Here the system is given as a version pair and not by name.
    const std::string path = Write("good.toml", "os = [5, 2]\n[registry]\nfile = \"bench.reg\"\n" +
                                                    std::string(kCard) + "J6 = [1, 2, 3]\n");
    tarvexsim::MachineDesc desc;
    std::string error;
    ASSERT_TRUE(tarvexsim::ReadMachineFile(path, desc, error)) << error;
    EXPECT_EQ(desc.os.major, 5u);
    EXPECT_EQ(desc.os.minor, 2u);
    // A relative registry path is taken from the folder of the machine file, not from the working
    // directory.
    EXPECT_EQ(desc.registryFile, (dir / "bench.reg").string());
    ASSERT_EQ(desc.cards.size(), 1u);
    const tarvexsim::CardDesc& card = desc.cards[0];
    EXPECT_EQ(card.kind, 1);
    EXPECT_EQ(card.cardId, 2);
    // The file does not state a length; it follows from the kind of card.
    EXPECT_EQ(card.windowLength, 0x400000u);
    EXPECT_EQ(card.connectors[0].levels, (std::array<uint8_t, 3>{1, 2, 3}));
    // A connector the file says nothing about reads as 0xFF at all three levels.
    EXPECT_EQ(card.connectors[1].levels, (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(desc.functions.size(), 1u) << "a card is a function too";
    // The kind string is read as the hexadecimal device ID, while card.kind above holds the plain
    // number 1.
    EXPECT_EQ(desc.functions[0].deviceId, 0x0101);
}

// A bridge forwards what its file says, else what its buses' BARs need as firmware
// sets it: from the lowest BAR to the end of the highest, in 1 MiB steps.
TEST_F(MachineFile, BridgeWindowsAreTheFilesOrWhatTheBusesBehindNeed) {
    const std::string path = Write("bridges.toml", std::string(kCard) + R"(
[[function]]
address = "00:01.0"
id = "8086:244e"
header_type = 1
bus_numbers = [0, 1, 2]

[[function]]
address = "02:00.0"
id = "8086:10de"
bars = [0xf8123000, 0xe0000004, 0x1]

[[function]]
address = "00:1e.0"
id = "8086:244e"
header_type = 1
bus_numbers = [0, 3, 3]

[[function]]
address = "00:1c.0"
id = "8086:244e"
header_type = 1
bus_numbers = [0, 4, 4]
memory_window = [0xe0000000, 0xe01fffff]
prefetch_window = [0xc0000000, 0xdfffffff]

[[function]]
address = "00:1c.1"
id = "8086:244e"
header_type = 1
bus_numbers = [0, 5, 5]
memory_window = "none"
)");
    tarvexsim::MachineDesc desc;
    std::string error;
    ASSERT_TRUE(tarvexsim::ReadMachineFile(path, desc, error)) << error;
    const auto bridge = [&desc](uint8_t device, uint8_t function) {
        for (const tarvexsim::FunctionDesc& f : desc.functions)
            if (f.address == tarvexsim::PciAddress{0, device, function}) return f;
        ADD_FAILURE() << "no bridge at 00:" << int{device} << "." << int{function};
        return tarvexsim::FunctionDesc{};
    };
    const tarvexsim::BridgeWindow none;
    const struct {
        uint8_t device, function;
        tarvexsim::BridgeWindow memory, prefetch;
        const char* what;
    } cases[] = {
        {0x01,
         0,
         {0xf8100000, 0xfd3fffff},
         none,
         "the 64-bit BAR of 02:00.0 is above 4 GiB; the card's whole window is held"},
        {0x1e, 0, none, none, "nothing behind it"},
        {0x1c, 0, {0xe0000000, 0xe01fffff}, {0xc0000000, 0xdfffffff}, "as the file says"},
        {0x1c, 1, none, none, "\"none\""},
    };
    for (const auto& c : cases) {
        const tarvexsim::FunctionDesc f = bridge(c.device, c.function);
        EXPECT_EQ(f.memoryWindow, c.memory) << c.what;
        EXPECT_EQ(f.prefetchWindow, c.prefetch) << c.what;
    }
}

TEST(MachineFileOs, NamesGiveTheirVersions) {
    const struct {
        const char* name;
        // The platform is 1 for Windows 95, 98 and Me and 2 for the NT line, as in the Windows
        // version API. It is what separates "95" from "nt4", which are both version 4.0.
        uint32_t major, minor, platform;
    } cases[] = {{"95", 4, 0, 1},   {"98", 4, 10, 1},  {"me", 4, 90, 1},   {"nt4", 4, 0, 2},
                 {"2000", 5, 0, 2}, {"xp", 5, 1, 2},   {"2003", 5, 2, 2},  {"vista", 6, 0, 2},
                 {"win7", 6, 1, 2}, {"win8", 6, 2, 2}, {"win10", 10, 0, 2}};
    // This test has no fixture, so it makes a path of its own, with the process ID to keep
    // parallel runs apart.
    const fs::path path =
        fs::temp_directory_path() / ("tarvex-os-" + std::to_string(::getpid()) + ".toml");
    for (const auto& c : cases) {
        // Opening the stream again empties the file, so each pass leaves one os line, closed
        // before it is read.
        std::ofstream(path) << "os = \"" << c.name << "\"\n";
        // A new description for each name, so that values left from the pass before cannot satisfy
        // the checks.
        tarvexsim::MachineDesc desc;
        std::string error;
        ASSERT_TRUE(tarvexsim::ReadMachineFile(path.string(), desc, error)) << error;
        EXPECT_EQ(desc.os.major, c.major) << c.name;
        EXPECT_EQ(desc.os.minor, c.minor) << c.name;
        EXPECT_EQ(desc.os.platformId, c.platform) << c.name;
    }
    fs::remove(path);
}

}  // namespace
