// The depth of a machine file, measured before it is parsed: how each kind of
// nesting counts, what holds no level, and the line that is reported.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "toml_nesting.h"

namespace {

std::string Repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// A dotted key of `levels` parts.
std::string Key(size_t levels) {
    return Repeat("a.", levels - 1) + "a";
}

struct NestingCase {
    const char* name;
    std::string text;
    int line;  // the first line past the limit; 0: none
};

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
        EXPECT_EQ(error, "deep.toml:" + std::to_string(c.line) +
                             ": keys, tables and arrays nest more than 64 levels deep");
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
                    "[" + Key(32) + "]\n" + Key(32) + " = 1\n" + Key(33) + " = 1\n", 3},
        NestingCase{"ANewTableStartsAgain", "[" + Key(60) + "]\nx = 1\n[a]\n" + Key(63) + " = 1\n",
                    0},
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
                    190},
        // An inline table counts by the keys inside it.
        NestingCase{"InlineTablesTo64Levels",
                    "x = " + Repeat("{a = ", 63) + "1" + Repeat("}", 63) + "\n", 0},
        NestingCase{"InlineTablesTo65Levels",
                    "x = " + Repeat("{a = ", 64) + "1" + Repeat("}", 64) + "\n", 1},
        NestingCase{"DottedKeysInAnInlineTable",
                    "x = {" + Key(63) + " = 1, " + Key(63) + " = 2}\n" + "y = {b = 1, " + Key(64) +
                        " = 2}\n",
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
                    "x = \"" + Repeat("[", 100) + "\n" + Key(65) + " = 1\n", 2},
        // A multi-line string holds no levels, and its lines are counted.
        NestingCase{"BracketsInAMultiLineString",
                    "x = \"\"\"\n" + Repeat("[{\n", 100) + "\"\"\"\n" + Key(65) + " = 1\n", 103},
        NestingCase{"BracketsInAMultiLineLiteralString",
                    "x = '''\n" + Repeat("[ ' '' \" \n", 100) + "'''\n" + Key(65) + " = 1\n", 103},
        NestingCase{"AnEscapedLineEndInAMultiLineString",
                    "x = \"\"\"a\\\n" + Repeat("[", 100) + "\\\"\"\"\"\n" + Key(65) + " = 1\n", 3},
        NestingCase{"QuotesInAMultiLineString",
                    "x = \"\"\"\"\"[\n\"\" [ \"\"\"\n" + Key(64) + " = 1\n" + Key(65) + " = 1\n",
                    4}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
