// SPDX-License-Identifier: MIT
// .reg files: what a bad one is told, and a file as Windows' registry editor
// exports it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "reg_file.h"

namespace {

using tarvexreg::Registry;
using tarvexreg::RegistryKey;

// Feeds .reg text to the parser and checks either the key tree it builds or the one error message
// it gives. The BadReg table drives the failures: each must name the file and line and leave the
// registry as it was. The GoodUtf8 table drives the accepted code points, each wrapped in the same
// small file under key K. The remaining tests cover a full Windows export, the limits on key depth
// and file size, and the destruction of a very deep tree. Each test makes its own Registry, so
// none depends on another.
struct BadReg {
    const char* name;
    std::string text;
    std::string message;    // follows "bad.reg:"
    const char* also = "";  // further on in the message
};

std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Printing the name alone keeps failure output readable: some texts hold raw control bytes, and
// one is over 400,000 bytes long.
void PrintTo(const BadReg& c, std::ostream* os) {
    *os << c.name;
}

class BadRegFiles : public ::testing::TestWithParam<BadReg> {};

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\K]\n";

TEST_P(BadRegFiles, OneMessageWithItsLine) {
    Registry registry;
    // This key is made before the parse so that a failed parse can be seen to leave earlier
    // content in place.
    Registry::Create(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), u"Kept");
    std::string error;
    EXPECT_FALSE(tarvexreg::ParseRegText(GetParam().text, "bad.reg", registry, error));
    // rfind with position 0 can match at the start alone, so this is a prefix test that does not
    // search the rest of the message.
    EXPECT_EQ(error.rfind("bad.reg:" + GetParam().message, 0), 0u) << error;
    // A row without a second part has "" here, which is found in any string, so the check then
    // passes by itself.
    EXPECT_NE(error.find(GetParam().also), std::string::npos) << error;
    // The key of 200000 levels is 18 + 2 * 200000 = 400018 bytes long, so the message has to
    // shorten it and give the size instead.
    EXPECT_LT(error.size(), 1024u) << "a short message, whatever the file holds";
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparison although they are no control characters.
    for (const char c : error) ASSERT_GE(static_cast<unsigned char>(c), 0x20) << error;
    EXPECT_NE(Registry::Find(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), u"Kept"), nullptr)
        << "the registry is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadRegFiles,
    ::testing::Values(
        BadReg{"Empty", "", "1: not a registry file"},
        BadReg{"WrongHeader", "REGEDIT5\n", "1: not a registry file"},
        BadReg{"ValueBeforeKey", "REGEDIT4\n\n\"a\"=\"b\"\n", "3: a value before the first [key]"},
        BadReg{"OtherRoot", "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n",
               "2: key \"HKEY_CURRENT_USER\\X\" is under neither HKEY_LOCAL_MACHINE nor "
               "HKEY_DYN_DATA"},
        BadReg{"UnclosedKey", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X\n",
               "2: a key line must end with ]"},
        BadReg{"DeletedKey", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\X]\n",
               "2: deleting keys is not supported"},
        BadReg{"LongDword", kHeader + "\"a\"=dword:123456789\n",
               "4: dword data must be 1 to 8 hexadecimal digits"},
        BadReg{"OneDigitHex", kHeader + "\"a\"=hex:1,22\n", "4: hex data must be two-digit bytes"},
        BadReg{"BadHexType", kHeader + "\"a\"=hex(x):00\n", "4: hex(N): needs the type N"},
        BadReg{"BareNumber", kHeader + "\"a\"=42\n",
               "4: data must be \"text\", dword:, hex: or hex(N):"},
        BadReg{"DeletedValue", kHeader + "\"a\"=-\n", "4: deleting values is not supported"},
        BadReg{"NoEquals", kHeader + "\"a\" \"b\"\n", "4: = expected after the value name"},
        BadReg{"UnclosedName", kHeader + "\"abc=1\n",
               "4: a value line must begin with \"name\" or @"},
        BadReg{"TextAfterData", kHeader + "\"a\"=\"b\" c\n",
               "4: text after the closing quote of the data"},
        BadReg{"ContinuedPastTheEnd", kHeader + "\"a\"=hex:00,\\",
               "4: the data goes on past the end of the file"},
        BadReg{"ContinuedOntoTheNewlineThatEndsTheFile", kHeader + "\"a\"=hex:00,\\\n",
               "4: the data goes on past the end of the file"},
        BadReg{"ContinuedOntoTheCrlfThatEndsTheFile", kHeader + "\"a\"=hex:00,\\\r\n",
               "4: the data goes on past the end of the file"},
        BadReg{"NotUtf8", "REGEDIT4\n\xC3\x28\n", "2: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"OverlongBackslash", kHeader + "[HKEY_LOCAL_MACHINE\\K\xC1\x9C..]\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"OverlongSlashOfThreeBytes", kHeader + "\"a\"=\"\xE0\x80\xAF\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"OverlongSlashOfFourBytes", kHeader + "\"a\"=\"\xF0\x80\x80\xAF\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"OverlongNul", kHeader + "\"a\"=\"\xC0\x80\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"FirstSurrogate", kHeader + "\"a\"=\"\xED\xA0\x80\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"LastSurrogate", kHeader + "\"a\"=\"\xED\xBF\xBF\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"PastU10FFFF", kHeader + "\"a\"=\"\xF4\x90\x80\x80\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"LargestFourByteLead", kHeader + "\"a\"=\"\xF7\xBF\xBF\xBF\"\n",
               "4: the file is neither UTF-8 nor UTF-16LE text"},
        BadReg{"OddUtf16", std::string("\xFF\xFE\x52", 3),
               "1: UTF-16 text of an odd number of bytes"},
        BadReg{"KeyDeeperThanWindowsAllows",
               kHeader + "[HKEY_LOCAL_MACHINE" + Repeat("\\k", 513) + "]\n",
               "4: key \"HKEY_LOCAL_MACHINE\\k\\k",
               "\" is 513 levels deep; a registry key has at most 512"},
        BadReg{"KeyOf200000LevelsThenABadLine",
               "REGEDIT4\n[HKEY_LOCAL_MACHINE" + Repeat("\\k", 200000) + "]\nbad\n",
               "2: key \"HKEY_LOCAL_MACHINE\\k", "... (400018 bytes)\" is 200000 levels deep"},
        BadReg{"ControlCharactersAreShownEscaped", "REGEDIT4\n[HKEY_CURRENT_USER\\\x1b[2J]\n",
               "2: key \"HKEY_CURRENT_USER\\\\x1b[2J\" is under neither"}),
    [](const auto& param) { return std::string(param.param.name); });

// UTF-16LE with a byte-order mark and CRLF line ends, as the registry editor exports.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        // The low byte goes first whatever the byte order of the host: U+2013, the dash in the
        // export below, becomes 13 20. A surrogate pair would pass through as two units.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

TEST(RegFile, ReadsAFileAsWindowsExportsIt) {
    // Two levels of escaping apply: four backslashes here are two in the file and one in the
    // stored data. Key lines are not escaped in the file, so there two backslashes here mean one
    // in the name.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n"
        u"\r\n"
        u"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_8086&DEV_244E&SUBSYS_"
        u"00000000&REV_D9\\3&2411E6FE&0&F0]\r\n"
        u"\"DeviceDesc\"=\"@machine.inf,%pci\\\\ven_8086&dev_244e.devicedesc%;Intel(R) 82801 PCI "
        u"Bridge \u2013 244E\"\r\n"
        u"\"Capabilities\"=dword:00000012\r\n"
        u"\"HardwareID\"=hex(7):50,00,43,00,49,00,5c,00,56,00,45,00,4e,00,5f,00,38,00,30,00,\\\r\n"
        u"  38,00,36,00,00,00,00,00\r\n"
        u"\"ConfigFlags\"=hex:00,00,00,00\r\n"
        u"@=\"default\"\r\n"
        u"; a comment\r\n"
        u"\r\n"
        u"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_8086&DEV_244E&SUBSYS_"
        u"00000000&REV_D9\\3&2411E6FE&0&F0\\Control]\r\n"
        u"\r\n"
        u"[HKEY_DYN_DATA\\Config Manager\\Enum\\C29A3D50]\r\n"
        u"\"HardWareKey\"=\"PCI\\\\VEN_8086&DEV_244E\"\r\n";
    Registry registry;
    std::string error;
    ASSERT_TRUE(tarvexreg::ParseRegText(Utf16Le(text), "export.reg", registry, error)) << error;

    const RegistryKey* key = Registry::Find(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE),
                                            u"system\\currentcontrolset\\enum\\pci\\ven_8086&dev_"
                                            u"244e&subsys_00000000&rev_d9\\3&2411E6FE&0&F0");
    ASSERT_NE(key, nullptr) << "names compare without regard to case";
    // Five values: the four named ones and the default. The comment line adds none, and the values
    // keep the order of the file, which the indexes below rely on.
    ASSERT_EQ(key->values().size(), 5u);
    const auto& v = key->values();
    EXPECT_EQ(v[0].name, u"DeviceDesc");
    EXPECT_EQ(v[0].type, TARVEX_REG_SZ);
    EXPECT_EQ(v[0].data, tarvexreg::TextData(u"@machine.inf,%pci\\ven_8086&dev_244e.devicedesc%;"
                                             u"Intel(R) 82801 PCI Bridge \u2013 244E"));
    EXPECT_EQ(v[1].type, TARVEX_REG_DWORD);
    // A dword is stored with its low byte first, so 00000012 becomes 12 00 00 00.
    EXPECT_EQ(v[1].data, (std::vector<uint8_t>{0x12, 0, 0, 0}));
    EXPECT_EQ(v[2].type, TARVEX_REG_MULTI_SZ);
    // The first line holds 20 bytes and the continued one 8, so index 20 is the first byte after
    // the join. The 28 bytes are 12 characters and two terminators of two bytes each.
    EXPECT_EQ(v[2].data.size(), 28u) << "the continued line joins the first";
    EXPECT_EQ(v[2].data[20], 0x38);
    EXPECT_EQ(v[3].type, TARVEX_REG_BINARY);
    EXPECT_EQ(v[4].name, u"") << "@ is the default value";
    // The key has no values in the file, yet its line alone must create it.
    ASSERT_NE(key->FindChild(u"CONTROL"), nullptr);
    const RegistryKey* entry =
        Registry::Find(*registry.Root(TARVEX_HKEY_DYN_DATA), u"Config Manager\\Enum\\C29A3D50");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->values()[0].data, tarvexreg::TextData(u"PCI\\VEN_8086&DEV_244E"));
}

TEST(RegFile, KeysUpTo512LevelsDeepAreRead) {
    Registry registry;
    std::string error;
    ASSERT_TRUE(tarvexreg::ParseRegText(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE" + Repeat("\\k", 512) + "]\n\"a\"=\"b\"\n", "deep.reg",
        registry, error))
        << error;
    // The path has 511 names followed by a backslash and one more, 512 in all. The root does not
    // count as a level, and 513 levels are refused in the table above.
    EXPECT_NE(Registry::Find(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE),
                             tarvexreg::Utf16(Repeat("k\\", 511) + "k")),
              nullptr);
}

// Made in code, a tree may be as deep as memory allows; taking it apart does not
// recurse.
TEST(RegFile, ADeepTreeIsDestroyedWithoutRecursion) {
    auto registry = std::make_unique<Registry>();
    RegistryKey* key = registry->Root(TARVEX_HKEY_LOCAL_MACHINE);
    // Each step adds a child to the last key and moves on to it, which makes a single chain of
    // 200000 keys without the parser and its limit of 512.
    for (int i = 0; i < 200000; ++i) key = &key->Child(u"k");
    // The destruction is the test: a destructor that called itself once per level could run out of
    // stack here and end the process.
    registry.reset();
}

TEST(RegFile, Regedit4InUtf8) {
    Registry registry;
    std::string error;
    // The bytes C3 A4 are one character, (3 << 6) + 0x24 = 0xE4, so the stored text has four
    // characters and not five.
    ASSERT_TRUE(tarvexreg::ParseRegText(
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\PCI\\X]\n\"DeviceDesc\"=\"Ger\xC3\xA4t\"\n",
        "nine.reg", registry, error))
        << error;
    const RegistryKey* key =
        Registry::Find(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), u"Enum\\PCI\\X");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values()[0].data, tarvexreg::TextData(u"Ger\u00e4t"));
}

// The expected text is a UTF-16 string because a code point above FFFF takes two units there:
// U+10000 is D800 DC00.
struct GoodUtf8 {
    const char* name;
    const char* utf8;
    std::u16string text;
};

void PrintTo(const GoodUtf8& c, std::ostream* os) {
    *os << c.name;
}

class GoodUtf8Text : public ::testing::TestWithParam<GoodUtf8> {};

// The first and last code point of each length, and those beside the surrogates.
TEST_P(GoodUtf8Text, IsRead) {
    Registry registry;
    std::string error;
    ASSERT_TRUE(tarvexreg::ParseRegText(kHeader + "\"a\"=\"" + GetParam().utf8 + "\"\n", "good.reg",
                                        registry, error))
        << error;
    const RegistryKey* key = Registry::Find(*registry.Root(TARVEX_HKEY_LOCAL_MACHINE), u"K");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values()[0].data, tarvexreg::TextData(GetParam().text));
}

// These rows sit right beside refused ones: ED 9F BF is read while ED A0 80, the first surrogate,
// is not, and F4 8F BF BF is read while F4 90 80 80 lies past the last code point.
INSTANTIATE_TEST_SUITE_P(Table, GoodUtf8Text,
                         ::testing::Values(GoodUtf8{"U0080", "\xC2\x80", u"\u0080"},
                                           GoodUtf8{"U07FF", "\xDF\xBF", u"\u07FF"},
                                           GoodUtf8{"U0800", "\xE0\xA0\x80", u"\u0800"},
                                           GoodUtf8{"UD7FF", "\xED\x9F\xBF", u"\uD7FF"},
                                           GoodUtf8{"UE000", "\xEE\x80\x80", u"\uE000"},
                                           GoodUtf8{"UFFFF", "\xEF\xBF\xBF", u"\uFFFF"},
                                           GoodUtf8{"U10000", "\xF0\x90\x80\x80", u"\U00010000"},
                                           GoodUtf8{"U10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A file over the limit is refused from its size, before it is read.
TEST(RegFile, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    // The random number keeps test runs that go on at the same time from sharing the file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tarvex-large-" + std::to_string(std::random_device()()) + ".reg"))
                                 .string();
    {
        // The inner block closes the stream, so the header is written out before the file is
        // resized.
        std::ofstream out(path, std::ios::binary);
        out << "REGEDIT4\n";
    }
    // Growing the file fills it with zero bytes, so one byte over the limit can be tested without
    // writing 32 MiB of text.
    std::filesystem::resize_file(path, tarvexreg::kMostRegFileBytes + 1);
    Registry registry;
    std::string error;
    EXPECT_FALSE(tarvexreg::ReadRegFile(path, registry, error));
    EXPECT_EQ(error, "registry file " + path + " is larger than 32 MiB");
    std::filesystem::resize_file(path, tarvexreg::kMostRegFileBytes);
    EXPECT_FALSE(tarvexreg::ReadRegFile(path, registry, error));
    EXPECT_NE(error.find(path + ":2: "), std::string::npos)
        << "a file at the limit is read: " << error;
    std::filesystem::remove(path);
}

}  // namespace
