// SPDX-License-Identifier: MIT
// The depth of a machine file, measured before it is parsed and bounded on the tree
// parsed: how each kind of nesting counts, what holds no level, and the line that
// is reported, the same by both; and texts of any depth up to the size of the
// largest machine file, refused without exhausting the stack.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "machine.h"
#include "toml_depth.h"
#include "toml_nesting.h"

namespace {

std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// A dotted key of `levels` parts.
std::string Key(size_t levels, const std::string& part = "a") {
    return Repeat(part + ".", levels - 1) + part;
}

struct NestingCase {
    const char* name;
    std::string text;
    int line;            // the first line past the limit; 0: none
    bool isToml = true;  // false: toml++ refuses the text as it is
};

const std::string kTooDeep = ": keys, tables and arrays nest more than 64 levels deep";

void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

class Nesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(Nesting, TheFirstLinePastTheLimitIsReported) {
    const NestingCase& c = GetParam();
    std::string error = "untouched";
    const bool fits = tarvexsim::CheckNesting(c.text, "deep.toml", error);
    if (c.line == 0) {
        EXPECT_TRUE(fits) << error;
        EXPECT_EQ(error, "untouched");
    } else {
        EXPECT_FALSE(fits);
        EXPECT_EQ(error, "deep.toml:" + std::to_string(c.line) + kTooDeep);
    }
}

TEST_P(Nesting, TheParsedTreeIsBoundedAlike) {
    const NestingCase& c = GetParam();
    std::string error = "untouched";
    const std::optional<toml::table> root = tarvexsim::ParseShallowToml(c.text, "deep.toml", error);
    if (!c.isToml) {
        EXPECT_FALSE(root);
        EXPECT_EQ(error.find(kTooDeep), std::string::npos) << error;
    } else if (c.line == 0) {
        EXPECT_TRUE(root) << error;
        EXPECT_EQ(error, "untouched");
    } else {
        EXPECT_FALSE(root);
        EXPECT_EQ(error, "deep.toml:" + std::to_string(c.line) + kTooDeep);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Nesting,
    ::testing::Values(
        NestingCase{"Empty", "", 0}, NestingCase{"FlatKeys", "os = \"xp\"\nroot_buses = [0]\n", 0},
        // Every part of a dotted key is a level.
        NestingCase{"DottedKeyOf64Parts", Key(64) + " = 1\n", 0},
        NestingCase{"DottedKeyOf65Parts", "os = \"xp\"\n" + Key(65) + " = 1\n", 2},
        NestingCase{"WhitespaceAroundTheDotsOf65Parts", Repeat("a . ", 64) + "a = 1\n", 1},
        // A table header's parts are levels of every key under it.
        NestingCase{"TableOf64Parts", "[" + Key(64) + "]\n", 0},
        NestingCase{"TableOf65Parts", "os = \"xp\"\n\n[" + Key(65) + "]\n", 3},
        NestingCase{"KeyUnderATableOf64Parts", "[" + Key(64) + "]\nx = 1\n", 2},
        NestingCase{"KeysUnderATableOf32Parts",
                    "[" + Key(32) + "]\n" + Key(32) + " = 1\n" + Key(33) + " = 1\n", 3, false},
        NestingCase{"KeysOfTheirOwnUnderATableOf32Parts",
                    "[" + Key(32) + "]\n" + Key(32, "b") + " = 1\n" + Key(33, "c") + " = 1\n", 3},
        NestingCase{"ANewTableStartsAgain", "[" + Key(60) + "]\nx = 1\n[a]\n" + Key(63) + " = 1\n",
                    0, false},
        NestingCase{"ANewTableOfItsOwnStartsAgain",
                    "[" + Key(60) + "]\nx = 1\n[b]\n" + Key(63) + " = 1\n", 0},
        // An array of tables holds its tables one level deeper.
        NestingCase{"ArrayOfTablesOf63Parts", "[[" + Key(63) + "]]\n", 0},
        NestingCase{"ArrayOfTablesOf64Parts", "[[" + Key(64) + "]]\n", 1},
        // Every array is a level below its key.
        NestingCase{"ArraysTo64Levels", "x = " + Repeat("[", 63) + Repeat("]", 63) + "\n", 0},
        NestingCase{"ArraysTo65Levels", "x = " + Repeat("[", 64) + Repeat("]", 64) + "\n", 1},
        NestingCase{"ArraysSideBySideDoNotAdd",
                    "x = [" + Repeat(Repeat("[", 62) + Repeat("]", 62) + ", ", 3) + "]\n", 0},
        NestingCase{"ArraysOverLines",
                    "x = [\n" + Repeat("[\n", 62) + Repeat("]\n", 62) + "]\ny = [\n" +
                        Repeat("[\n", 63) + "1\n",
                    190, false},
        NestingCase{"ClosedArraysOverLines",
                    "x = [\n" + Repeat("[\n", 62) + Repeat("]\n", 62) + "]\ny = [\n" +
                        Repeat("[\n", 63) + "1\n" + Repeat("]\n", 64),
                    190},
        // An inline table counts by the keys inside it.
        NestingCase{"InlineTablesTo64Levels",
                    "x = " + Repeat("{a = ", 63) + "1" + Repeat("}", 63) + "\n", 0},
        NestingCase{"InlineTablesTo65Levels",
                    "x = " + Repeat("{a = ", 64) + "1" + Repeat("}", 64) + "\n", 1},
        NestingCase{"DottedKeysInAnInlineTable",
                    "x = {" + Key(63) + " = 1, " + Key(63) + " = 2}\n" + "y = {b = 1, " + Key(64) +
                        " = 2}\n",
                    2, false},
        NestingCase{"DottedKeysOfTheirOwnInAnInlineTable",
                    "x = {" + Key(63) + " = 1, " + Key(63, "b") + " = 2}\n" + "y = {b = 1, " +
                        Key(64, "c") + " = 2}\n",
                    2},
        NestingCase{"InlineTablesInArrays",
                    "x = " + Repeat("[{a = ", 31) + "1" + Repeat("}]", 31) + "\n" +
                        "y = " + Repeat("[{a = ", 31) + "[1]" + Repeat("}]", 31) + "\n",
                    0},
        NestingCase{"InlineTablesInArraysPastTheLimit",
                    "x = " + Repeat("[{a = ", 31) + "[[1]]" + Repeat("}]", 31) + "\n", 1},
        NestingCase{"AllKindsTogether",
                    "[[" + Key(30) + "]]\n" + Key(20) + " = " + Repeat("[", 5) + "{" + Key(8) +
                        " = 1}" + Repeat("]", 5) + "\n" + Key(20) + " = " + Repeat("[", 5) + "{" +
                        Key(9) + " = 1}" + Repeat("]", 5) + "\n",
                    3, false},
        NestingCase{"AllKindsOfTheirOwnTogether",
                    "[[" + Key(30) + "]]\n" + Key(20, "b") + " = " + Repeat("[", 5) + "{" + Key(8) +
                        " = 1}" + Repeat("]", 5) + "\n" + Key(20, "c") + " = " + Repeat("[", 5) +
                        "{" + Key(9) + " = 1}" + Repeat("]", 5) + "\n",
                    3},
        // Strings and comments hold no levels, whatever brackets and dots they hold.
        NestingCase{"BracketsInABasicString", "x = \"" + Repeat("[{a.", 100) + "\"\n", 0},
        NestingCase{"BracketsInALiteralString", "x = '" + Repeat("[{a.", 100) + "'\n", 0},
        NestingCase{"EscapedQuotesInAString",
                    "x = \"\\\"" + Repeat("[", 100) + "\\\\\"\n" + Key(65) + " = 1\n", 2},
        NestingCase{
            "BracketsInAComment",
            "# [" + Key(100) + "]\nx = 1  # " + Repeat("[", 100) + "\n#" + Repeat("{[", 100) + "\n",
            0},
        NestingCase{"DotsInAQuotedKey", Key(63) + ".\"" + Repeat("b.", 100) + "\" = 1\n", 0},
        NestingCase{"DotsInAQuotedKeyPastTheLimit", Key(64) + ".'" + Repeat("b.", 100) + "' = 1\n",
                    1},
        NestingCase{"DotsInAQuotedTableHeader", "[" + Key(63) + ".\"" + Key(100) + "\"]\n", 0},
        NestingCase{"AnUnclosedStringEndsWithItsLine",
                    "x = \"" + Repeat("[", 100) + "\n" + Key(65) + " = 1\n", 2, false},
        // A multi-line string holds no levels, and its lines are counted.
        NestingCase{"BracketsInAMultiLineString",
                    "x = \"\"\"\n" + Repeat("[{\n", 100) + "\"\"\"\n" + Key(65) + " = 1\n", 103},
        NestingCase{"BracketsInAMultiLineLiteralString",
                    "x = '''\n" + Repeat("[ ' '' \" \n", 100) + "'''\n" + Key(65) + " = 1\n", 103},
        NestingCase{"AnEscapedLineEndInAMultiLineString",
                    "x = \"\"\"a\\\n" + Repeat("[", 100) + "\\\"\"\"\"\n" + Key(65) + " = 1\n", 3},
        NestingCase{"QuotesInAMultiLineString",
                    "x = \"\"\"\"\"[\n\"\" [ \"\"\"\n" + Key(64) + " = 1\n" + Key(65) + " = 1\n", 4,
                    false},
        NestingCase{
            "QuotesInAMultiLineStringBeforeKeysOfTheirOwn",
            "x = \"\"\"\"\"[\n\"\" [ \"\"\"\n" + Key(64) + " = 1\n" + Key(65, "b") + " = 1\n", 4},
        // Up to two quotes may end a multi-line string before the three that close it.
        NestingCase{"FourQuotesCloseAMultiLineString",
                    "s = \"\"\"q\"\"\"\"\n" + Key(200000) + " = 1\n", 2},
        NestingCase{"FourQuotesCloseAMultiLineLiteralString",
                    "s = '''q''''\n" + Key(200000) + " = 1\n", 2},
        NestingCase{"FiveQuotesCloseAMultiLineString",
                    "s = \"\"\"q\"\"\"\"\"\n" + Key(64) + " = 1\n" + Key(65, "b") + " = 1\n", 3}),
    [](const auto& param) { return std::string(param.param.name); });

// Texts as deep as the largest machine file can nest them, each parsed on a stack
// of its size and refused: none may exhaust the stack, however the parser is led.
struct DeepCase {
    const char* name;
    std::string text;
    std::string message;  // follows "deep.toml:"
};

void PrintTo(const DeepCase& c, std::ostream* os) {
    *os << c.name;
}

// A dotted key that fills the largest machine file, less `room` bytes.
std::string KeyFilling(size_t room) {
    return Key((tarvexsim::kMostMachineFileBytes - room) / 2);
}

const std::string kTooManyValues =
    ": Error while parsing value: exceeded maximum nested value depth of 256 "
    "(TOML_MAX_NESTED_VALUES)";

class DeepTrees : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepTrees, AreRefusedWithTheLine) {
    const DeepCase& c = GetParam();
    ASSERT_LE(c.text.size(), tarvexsim::kMostMachineFileBytes);
    std::string error;
    EXPECT_FALSE(tarvexsim::ParseShallowToml(c.text, "deep.toml", error));
    EXPECT_EQ(error, "deep.toml:" + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepTrees,
    ::testing::Values(
        DeepCase{"DottedKey", KeyFilling(8) + " = 1\n", "1" + kTooDeep},
        DeepCase{"TableHeader", "[" + KeyFilling(8) + "]\n", "1" + kTooDeep},
        DeepCase{"ArrayOfTables", "x = 1\n[[" + KeyFilling(16) + "]]\n", "2" + kTooDeep},
        DeepCase{"DottedKeyInAnInlineTable", "x = {" + KeyFilling(16) + " = 1}\n", "1" + kTooDeep},
        DeepCase{"AfterAFourQuoteString", "s = \"\"\"q\"\"\"\"\n" + KeyFilling(32) + " = 1\n",
                 "2" + kTooDeep},
        // toml++ stops arrays and inline tables at 256 levels itself.
        DeepCase{"Arrays", "x = " + Repeat("[", 100000) + "\n", "1" + kTooManyValues},
        DeepCase{"InlineTables", "x = " + Repeat("{a = ", 100000) + "\n", "1" + kTooManyValues},
        // A syntax error after the deep key: toml++ destroys what it made itself.
        DeepCase{"DottedKeyBeforeASyntaxError", KeyFilling(16) + " = 1\nbad\n",
                 "2: Error while parsing key-value pair: expected '=', saw '\\n'"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
