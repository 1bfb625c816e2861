// SPDX-License-Identifier: MIT
// The registry pass on simulated machines with small .reg files, seen through the
// records the library's extension interface copies out. Each case runs in a
// process of its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ortex.h"
#include "ortex_ext.h"

namespace {

namespace fs = std::filesystem;

// A bridge at 00:01.0 to bus 1, where two 0101 cards sit at 01:00.0 and 01:01.0.
std::string Machine(const std::string& os, const std::string& extra, bool withRegistry) {
    // The os key comes first because in TOML a key written after a table header would belong to
    // that table. The registry file has no directory in its name; the test writes it next to the
    // machine file.
    return "os = \"" + os + "\"\n" + extra + R"(
[[function]]
address = "00:01.0"
id = "8086:244e"
class = "060400"
header_type = 1
bus_numbers = [0, 1, 1]

[[card]]
address = "01:00.0"
kind = "0101"
card_id = 0
bar0 = 0xf0000000

[[card]]
address = "01:01.0"
kind = "0101"
card_id = 1
bar0 = 0xf0400000
)" + (withRegistry ? "\n[registry]\nfile = \"case.reg\"\n" : "");
}

// Ends before the closing bracket so that Instance can append an instance name, with or without
// the Control subkey.
constexpr const char* kDev =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_534E&DEV_0101&SUBSYS_00000000&"
    "REV_00";
// These two places are those of the cards in Machine, in the wording the pass reads on the xp
// machine.
constexpr const char* kXpLocation0 =
    "\"LocationInformation\"=\"PCI bus 1, device 0, function 0\"\n";
constexpr const char* kXpLocation1 =
    "\"LocationInformation\"=\"PCI bus 1, device 1, function 0\"\n";
constexpr const char* kGuid = "\"ClassGUID\"=\"{4D36E97D-E325-11CE-BFC1-08002BE10318}\"\n";

// Builds the registry text of one device instance. The values must bring their own line ends,
// since the next key starts a new line. The Control subkey is written by default because the pass
// skips an instance without it, even if the location fits; passing false produces that case.
std::string Instance(const std::string& name, const std::string& values, bool control = true) {
    std::string text = std::string(kDev) + "\\" + name + "]\n" + values + "\n";
    if (control) text += std::string(kDev) + "\\" + name + "\\Control]\n\n";
    return text;
}

// The state one record should have after the pass. All fields are compared, so an empty string
// demands an empty field and does not mean that it is ignored.
struct Expect {
    const char* address;
    int32_t inRegistry;
    std::string description;
    std::string hardwareKey;
    std::string classGuidText;
    // Filled in the cases for Windows 98, with the name of the entry under Config Manager, such as
    // C1000000; the other cases expect it empty.
    std::string enumKey;
};

// The constructor lets a case leave out the extra functions and the number of opens.
struct PassCase {
    PassCase(const char* n, std::string o, std::string r, std::vector<Expect> e,
             std::string extra = "", int times = 1)
        : name(n),
          os(std::move(o)),
          reg(std::move(r)),
          expect(std::move(e)),
          extraFunctions(std::move(extra)),
          opens(times) {}
    const char* name;
    std::string os;
    // Text lengths matter here: the pass reads values into a buffer of 520 bytes, so 259
    // characters and their terminator fit, while with 260 the value is skipped and its field stays
    // empty.
    std::string reg;  // after the header
    std::vector<Expect> expect;
    // Inserted into the machine file as TOML. A subsystem written as 1111:2222 appears in a
    // registry key with its halves swapped, as SUBSYS_22221111. The 10ec:8168 case has a key with
    // SUBSYS_00000000 instead and is still found through the fallback.
    std::string extraFunctions;
    // Opens are made in a row without a close, and the records are checked after the last one. Two
    // opens show that the pairing on Windows 98 does not shift: an entry used for the first card
    // must not go to the second card next time.
    int opens;
};

// GoogleTest finds this function through the argument's type and prints the case's name in place
// of its raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryPass : public ::testing::TestWithParam<PassCase> {
  protected:
    void SetUp() override {
        // The process ID in the name keeps cases that run at the same time in separate processes
        // out of each other's files.
        dir = fs::temp_directory_path() / ("tarvex-registry-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Finds a record by its address, since the order of the records is not what these tests check. Bus
// 1, device 0, function 0 is formatted as 01:00.0 and compared with the wanted text.
OrtexPciFunction Record(const std::string& address) {
    for (int32_t i = 0; i < Ortex_ext_devcount(); ++i) {
        OrtexPciFunction f{};
        f.size = sizeof f;
        char text[16];
        // A failed copy ends the search, which is then reported as a missing record.
        if (Ortex_ext_device(i, &f) != 0) break;
        std::snprintf(text, sizeof text, "%02x:%02x.%x", f.bus, f.device, f.function);
        if (address == text) return f;
    }
    // The failure does not stop the test: the caller goes on with a zeroed record, and its
    // comparisons may fail too.
    ADD_FAILURE() << "no record " << address;
    return {};
}

// The two files and the environment have to be ready before the first open, because that is when
// the library reads the machine and runs the registry pass.
TEST_P(RegistryPass, AnnotatesTheRecords) {
    const PassCase& c = GetParam();
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the library reads it.
    std::ofstream(dir / "machine.toml") << Machine(c.os, c.extraFunctions, true);
    std::ofstream(dir / "case.reg") << "Windows Registry Editor Version 5.00\n\n" << c.reg;
    ::setenv("TARVEX_SIM", (dir / "machine.toml").c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    for (int i = 0; i < c.opens; ++i) ASSERT_EQ(Ortex_open2(), 0);
    for (const Expect& e : c.expect) {
        SCOPED_TRACE(e.address);
        // The record is a copy, taken after the last open.
        const OrtexPciFunction f = Record(e.address);
        EXPECT_EQ(f.inRegistry, e.inRegistry);
        EXPECT_EQ(std::string(f.description), e.description);
        EXPECT_EQ(std::string(f.hardwareKey), e.hardwareKey);
        EXPECT_EQ(std::string(f.classGuidText), e.classGuidText);
        EXPECT_EQ(std::string(f.enumKey), e.enumKey);
    }
}

// The path of the cards' key below Enum, with a closing separator so that a case adds just the
// instance name.
const std::string kKey = "PCI\\VEN_534E&DEV_0101&SUBSYS_00000000&REV_00\\";
const std::string kSystem = "{4D36E97D-E325-11CE-BFC1-08002BE10318}";
// 300 characters are too many for the pass's buffer, so the case using this text expects an empty
// description.
const std::string kLong(300, 'x');

// The os value chooses how the pass reads the texts. On xp the location is a sentence with three
// numbers and the description is taken whole. On win7 the bus, device and function follow eight
// other words, so "a b c d e f g h 1 0 0" is 01:00.0, and the description is the third part:
// "a,b,Bridge" gives Bridge, while "Card, A" has two parts and gives nothing. On 98 there is no
// location, and entries are paired with equal cards in order; one without a device key is passed
// over.
INSTANTIATE_TEST_SUITE_P(
    Machines, RegistryPass,
    ::testing::Values(
        PassCase{
            "LocationOnKind3",
            "xp",
            Instance("inst0", kXpLocation0 + std::string("\"DeviceDesc\"=\"Card A\"\n") + kGuid),
            {{"01:00.0", 1, "Card A", kKey + "inst0", kSystem, ""},
             {"01:01.0", 0, "", "", "", ""}}},
        PassCase{
            "LocationOnKind4",
            "win7",
            Instance("inst1",
                     "\"LocationInformation\"=\"@System32\\\\drivers\\\\pci.sys,#65536;PCI bus %1, "
                     "device %2, function %3;(1,1,0)\"\n"
                     "\"DeviceDesc\"=\"@oem3.inf,%tarvex.devicedesc%;Card B\"\n"),
            {{"01:01.0", 1, "Card B", kKey + "inst1", "", ""}, {"01:00.0", 0, "", "", "", ""}}},
        PassCase{
            "LocationThatDoesNotParse",
            "xp",
            Instance("inst0", "\"LocationInformation\"=\"PCI bus 1\"\n\"DeviceDesc\"=\"Card A\"\n"),
            {{"01:00.0", 0, "", "", "", ""}}},
        PassCase{
            "Kind4DescriptionNeedsThreeTokens",
            "win7",
            Instance(
                "inst0",
                "\"LocationInformation\"=\"a b c d e f g h 1 0 0\"\n\"DeviceDesc\"=\"Card, A\"\n"),
            {{"01:00.0", 1, "", kKey + "inst0", "", ""}}},
        PassCase{
            "InstanceWithoutControlIsNeverMatched",
            "xp",
            Instance("inst0", kXpLocation0 + std::string("\"DeviceDesc\"=\"Card A\"\n"), false),
            {{"01:00.0", 0, "", "", "", ""}}},
        PassCase{"TwoIdenticalCardsEachFindTheirInstance",
                 "xp",
                 Instance("b", kXpLocation0 + std::string("\"DeviceDesc\"=\"first\"\n")) +
                     Instance("a", kXpLocation1 + std::string("\"DeviceDesc\"=\"second\"\n")),
                 {{"01:00.0", 1, "first", kKey + "b", "", ""},
                  {"01:01.0", 1, "second", kKey + "a", "", ""}}},
        PassCase{
            "Device104C8231OnKind4",
            "win7",
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_104C&DEV_8231&SUBSYS_"
            "12345678&REV_01\\i]\n"
            "\"LocationInformation\"=\"x x x x x x x x 0 2 0\"\n\"DeviceDesc\"=\"a,b,Bridge\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_104C&DEV_8231&SUBSYS_"
            "12345678&REV_01\\i\\Control]\n",
            {{"00:02.0", 1, "Bridge", "PCI\\VEN_104C&DEV_8231&SUBSYS_12345678&REV_01\\i", "", ""}},
            "[[function]]\naddress = \"00:02.0\"\nid = \"104c:8231\"\nrevision = 1\n"
            "subsystem = \"1111:2222\"\n"},
        PassCase{
            "Device104C8231OnKind3",
            "xp",
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_104C&DEV_8231&SUBSYS_"
            "22221111&REV_01\\i]\n"
            "\"LocationInformation\"=\"PCI bus 0, device 2, function "
            "0\"\n\"DeviceDesc\"=\"Bridge\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_104C&DEV_8231&SUBSYS_"
            "22221111&REV_01\\i\\Control]\n",
            {{"00:02.0", 1, "Bridge", "PCI\\VEN_104C&DEV_8231&SUBSYS_22221111&REV_01\\i", "", ""}},
            "[[function]]\naddress = \"00:02.0\"\nid = \"104c:8231\"\nrevision = 1\n"
            "subsystem = \"1111:2222\"\n"},
        PassCase{
            "FallbackKeyWithoutTheSubsystem",
            "xp",
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_10EC&DEV_8168&SUBSYS_"
            "00000000&REV_06\\x]\n"
            "\"LocationInformation\"=\"PCI bus 0, device 3, function "
            "0\"\n\"DeviceDesc\"=\"NIC\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_10EC&DEV_8168&SUBSYS_"
            "00000000&REV_06\\x\\Control]\n",
            {{"00:03.0", 1, "NIC", "PCI\\VEN_10EC&DEV_8168&SUBSYS_00000000&REV_06\\x", "", ""}},
            "[[function]]\naddress = \"00:03.0\"\nid = \"10ec:8168\"\nrevision = 6\n"
            "subsystem = \"1043:8432\"\n"},
        PassCase{
            "LongAndNonAsciiTexts",
            "xp",
            // Data of 300 characters does not fit the pass's buffer and is skipped;
            // 258 fit it but not the 255 of the class GUID's field.
            Instance("inst0", kXpLocation0 + std::string("\"DeviceDesc\"=\"") + kLong + "\"\n" +
                                  "\"ClassGUID\"=\"" + std::string(258, 'y') + "\"\n") +
                Instance("inst1",
                         kXpLocation1 +
                             std::string("\"DeviceDesc\"=\"Ger\xC3\xA4t \xE2\x84\xA2\"\n")),
            {{"01:00.0", 1, "", kKey + "inst0", std::string(255, 'y'), ""},
             {"01:01.0", 1, "Ger?t ?", kKey + "inst1", "", ""}}},
        PassCase{"EveryTextIsAsciiWithOneQuestionMarkForEachOtherUnit",
                 "xp",
                 // U+00E9 is one UTF-16 unit; U+1F600 is two.
                 Instance("inst\xC3\xA9",
                          kXpLocation0 + std::string("\"DeviceDesc\"=\"a\xF0\x9F\x98\x80z\"\n"
                                                     "\"ClassGUID\"=\"{\xC3\xA9}\"\n")),
                 {{"01:00.0", 1, "a??z", kKey + "inst?", "{?}", ""}}},
        PassCase{"Win9xEnumerationTextsAreAsciiToo",
                 "98",
                 "[HKEY_DYN_DATA\\Config Manager\\Enum\\C10000\xC3\xA9]\n"
                 "\"HardWareKey\"=\"PCI\\\\VEN_534E&DEV_0101\\\\\xC3\xA9\"\n\n"
                 "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_534E&DEV_0101\\\xC3\xA9]\n"
                 "\"DeviceDesc\"=\"first\"\n",
                 // The device key is opened by the text as the record holds it, which
                 // names no key here.
                 {{"01:00.0", 0, "", "PCI\\VEN_534E&DEV_0101\\?", "", "C10000?"}}},
        PassCase{"DataOf520BytesIsReadAndOf522IsNot",
                 "xp",
                 // 259 characters and their zero fill the pass's buffer of 520 bytes.
                 Instance("inst0", kXpLocation0 + std::string("\"DeviceDesc\"=\"") +
                                       std::string(259, 'd') + "\"\n") +
                     Instance("inst1", kXpLocation1 + std::string("\"DeviceDesc\"=\"") +
                                           std::string(260, 'e') + "\"\n"),
                 {{"01:00.0", 1, std::string(259, 'd'), kKey + "inst0", "", ""},
                  {"01:01.0", 1, "", kKey + "inst1", "", ""}}},
        PassCase{
            "OfTwoInstancesAtOneLocationTheLastEnumeratedWins",
            "xp",
            Instance("b", kXpLocation0 + std::string("\"DeviceDesc\"=\"second\"\n")) +
                Instance("a", kXpLocation0 + std::string("\"DeviceDesc\"=\"first\"\n") + kGuid),
            {{"01:00.0", 1, "second", kKey + "b", "", ""}}},
        PassCase{"DataOfAnotherTypeIsReadWithinItsLength",
                 "xp",
                 Instance("inst0", kXpLocation0 + std::string("\"DeviceDesc\"=hex:41,00,42,00\n") +
                                       "\"ClassGUID\"=dword:00000043\n"),
                 {{"01:00.0", 1, "AB", kKey + "inst0", "C", ""}}},
        PassCase{"NoKeyLeavesTheRecordEmpty", "xp", "", {{"01:00.0", 0, "", "", "", ""}}},
        PassCase{"Win9xPairsTheKthEntryWithTheKthRecord",
                 "98",
                 "[HKEY_DYN_DATA\\Config Manager\\Enum\\C1000000]\n"
                 "\"HardWareKey\"=\"PCI\\\\VEN_534E&DEV_0101\\\\one\"\n\n"
                 "[HKEY_DYN_DATA\\Config Manager\\Enum\\C1000010]\n"
                 "\"HardWareKey\"=\"PCI\\\\VEN_534E&DEV_0101\\\\gone\"\n\n"
                 "[HKEY_DYN_DATA\\Config Manager\\Enum\\C1000020]\n"
                 "\"HardWareKey\"=\"PCI\\\\VEN_534E&DEV_0101\\\\two\"\n\n"
                 "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_534E&DEV_0101\\one]\n"
                 "\"DeviceDesc\"=\"first\"\n" +
                     std::string(kGuid) +
                     "\n"
                     "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_534E&DEV_0101\\two]\n"
                     "\"DeviceDesc\"=\"second\"\n",
                 // "gone" has no device key: the second record stays free for "two".
                 {{"01:00.0", 1, "first", "PCI\\VEN_534E&DEV_0101\\one", "", "C1000000"},
                  {"01:01.0", 1, "second", "PCI\\VEN_534E&DEV_0101\\two", "", "C1000020"}},
                 "",
                 2},
        PassCase{"Win9xPairsAnEntryWithOneRecordOnlyAtEveryOpen",
                 "98",
                 "[HKEY_DYN_DATA\\Config Manager\\Enum\\C1000000]\n"
                 "\"HardWareKey\"=\"PCI\\\\VEN_534E&DEV_0101\\\\one\"\n\n"
                 "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_534E&DEV_0101\\one]\n"
                 "\"DeviceDesc\"=\"first\"\n",
                 // The one entry describes the first card; the second open leaves the
                 // second card without it.
                 {{"01:00.0", 1, "first", "PCI\\VEN_534E&DEV_0101\\one", "", "C1000000"},
                  {"01:01.0", 0, "", "", "", ""}},
                 "",
                 2}),
    [](const auto& param) { return std::string(param.param.name); });

// The parameter is the machine's os value. The directory prefix differs from that of the other
// fixture, so the two suites do not share files.
class GeneratedRegistry : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tarvex-generated-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Without a .reg file the machine's registry is generated from its functions as its
// version of Windows lists them, and the pass finds every record in it.
TEST_P(GeneratedRegistry, EveryFunctionIsFound) {
    // Passing false leaves out the registry table, and with it the case.reg file, so the library
    // has to generate the keys itself.
    std::ofstream(dir / "machine.toml") << Machine(GetParam(), "", false);
    ::setenv("TARVEX_SIM", (dir / "machine.toml").c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    ::setenv("TARVEX_PCI_IDS", "/nonexistent", 1);
    ASSERT_EQ(Ortex_open2(), 0);
    // The bridge is checked along with the two cards, so generated keys must cover bus 0 and bus
    // 1.
    for (const char* address : {"00:01.0", "01:00.0", "01:01.0"})
        EXPECT_EQ(Record(address).inRegistry, 1) << address;
    // With the ID list pointed at a path that does not exist, the card still gets a product name,
    // while the bridge falls back to its two numbers.
    EXPECT_EQ(std::string(Record("01:01.0").description), "TARVEX PCI Express Digital I/O Card");
    EXPECT_EQ(std::string(Record("00:01.0").description), "Device 8086:244e");
}

// One version for each way the pass works: pairing by order on 98, the plain location sentence on
// xp and the later text format on win10.
INSTANTIATE_TEST_SUITE_P(Windows, GeneratedRegistry, ::testing::Values("98", "xp", "win10"));

}  // namespace
