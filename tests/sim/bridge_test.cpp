// SPDX-License-Identifier: MIT
// A card behind bridges is mapped only when every bridge above it forwards its BAR0,
// as the machine file sets the bridges or as firmware would; through the driver layer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "zyndrvx.h"

namespace {

namespace fs = std::filesystem;

// 00:1c.0 leads to buses 1-2, 01:00.0 on bus 1 to bus 2, where a 0101 card sits at
// 0xfe000000; the case's keys go into each bridge's table.
std::string Machine(const std::string& upperKeys, const std::string& lowerKeys) {
    // Keys land directly below the table of their bridge, because a TOML key belongs to the table
    // opened last. The literal that follows starts with a line break, so an empty string is fine
    // and the next header still begins its own line.
    return R"([[function]]
address = "00:1c.0"
id = "1b36:000c"
class = "060400"
header_type = 1
bus_numbers = [0, 1, 2]
)" + upperKeys +
           R"(
[[function]]
address = "01:00.0"
id = "1b36:000e"
class = "060400"
header_type = 1
bus_numbers = [1, 2, 2]
)" + lowerKeys +
           R"(
[[card]]
address = "02:02.0"
kind = "0101"
card_id = 1
bar0 = 0xfe000000
)";
}

// The upper keys go to 00:1c.0 and the lower ones to 01:00.0, the bridge next to the card.
struct BridgeCase {
    const char* name;
    const char* upper;
    const char* lower;
    const char* message;  // a part of the refusal; null when the card is mapped
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo(const BridgeCase& c, std::ostream* os) {
    *os << c.name;
}

class SimBridges : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(SimBridges, EveryBridgeAboveMustForwardBar0) {
    const BridgeCase& c = GetParam();
    // The case name and the process ID keep test processes that run at the same time from writing
    // each other's file.
    const fs::path path = fs::temp_directory_path() / ("tarvex-bridges-" + std::string(c.name) +
                                                       "-" + std::to_string(::getpid()) + ".toml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the driver layer starts.
    std::ofstream(path) << Machine(c.upper, c.lower);
    ::setenv("TARVEX_SIM", path.string().c_str(), 1);
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    // The result is kept and checked only after the file is removed, since a failing ASSERT
    // returns at once and would leave the file behind.
    const int started = InitializeZynDrvX();
    fs::remove(path);
    ASSERT_EQ(started, 1) << ZynDrvXLastError();

    // The request spans the whole BAR: 0xfe000000 + 0x400000 - 1 = 0xfe3fffff, the range that the
    // refusals name.
    const MapRequest request{0x400000, 0xfe000000};
    uint8_t* window = MapPhysToLin(&request);
    if (c.message == nullptr) {
        EXPECT_NE(window, nullptr) << ZynDrvXLastError();
        return;
    }
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(std::string(ZynDrvXLastError()).find(c.message), std::string::npos)
        << ZynDrvXLastError();
}

// The windows sit right at the edges of the BAR: 0xfdffffff is one byte below it and 0xfe400000
// one byte above. In the raw case, base field 0xfff0 and limit field 0x0000 put the base above the
// limit, which is how a bridge states an empty window.
INSTANTIATE_TEST_SUITE_P(
    Table, SimBridges,
    ::testing::Values(
        BridgeCase{"FirmwareWindows", "", "", nullptr},
        BridgeCase{"DecodingOff", "", "command = 0x0000\n",
                   "cannot map BAR0 of the card at 0000:02:02.0: the bridge 0000:01:00.0 above it "
                   "does not forward memory (its memory decoding is off, Command register bit 1 "
                   "is clear)"},
        BridgeCase{"WindowsEmpty", "", "memory_window = \"none\"\n",
                   "the bridge 0000:01:00.0 above it does not forward memory (its memory windows "
                   "are empty)"},
        BridgeCase{"WindowMissesTheBar", "", "memory_window = [0xfd000000, 0xfdffffff]\n",
                   "the bridge 0000:01:00.0 above it does not forward memory (its memory window "
                   "0xfd000000-0xfdffffff does not hold BAR0 0xfe000000-0xfe3fffff)"},
        BridgeCase{"BarInThePrefetchableWindow", "",
                   "memory_window = \"none\"\nprefetch_window = [0xfe000000, 0xfe3fffff]\n",
                   nullptr},
        BridgeCase{"RawConfigEmptiesTheWindow", "", "config = { 0x20 = 0x0000fff0 }\n",
                   "the bridge 0000:01:00.0 above it does not forward memory (its memory windows "
                   "are empty)"},
        BridgeCase{"UpperBridgeDecodingOff", "command = 0x0004\n", "",
                   "the bridge 0000:00:1c.0 above it does not forward memory (its memory decoding "
                   "is off"},
        BridgeCase{"UpperBridgeWindowMissesTheBar", "memory_window = [0xfe400000, 0xfe4fffff]\n",
                   "",
                   "the bridge 0000:00:1c.0 above it does not forward memory (its memory window "
                   "0xfe400000-0xfe4fffff does not hold BAR0"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
