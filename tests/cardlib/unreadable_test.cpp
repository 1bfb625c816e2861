// SPDX-License-Identifier: MIT
// Functions whose config file the user may not read, as the library finds them and
// opens the cards among them, through its C interface on fake trees: each case as a
// user without rights, in a child process (the bus is scanned once per process).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "ortex.h"
#include "ortex_ext.h"
#include "support/fake_sysfs.h"
#include "support/unprivileged.h"

namespace {

// expected is the complete text that Found() must return, compared as one string, so an additional
// record, a changed order or a different error message fails the case.
struct UnreadableCase {
    const char* name;
    std::function<void(fake::FakeSysfs&)> build;
    // One line per record in scan order, then what Ortex_open2 returned and the
    // state of each card; $D stands for the tree's devices folder.
    std::string expected;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

// Fills in the devices folder, whose path is known only once the tree exists. Each search starts
// again at the front, so the path put in must not contain $D itself.
std::string Replaced(std::string text, const std::string& devices) {
    for (size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, devices);
    return text;
}

// What the scan and the open made of the tree.
std::string Found() {
    std::string text;
    char line[160];
    // The scan comes before the open, so the functions are reported as the discovery filed them.
    const int32_t count = Ortex_ext_scan();
    for (int32_t i = 0; i < count; ++i) {
        OrtexPciFunction f{};
        // These structures carry their own size, which the caller sets before each call.
        f.size = sizeof f;
        if (Ortex_ext_device(i, &f) != 0) break;
        std::snprintf(line, sizeof line,
                      "%02x:%02x.%x %04x:%04x class %06x rev %02x header %02x flags %u bar0 %08x ",
                      f.bus, f.device, f.function, f.vendorId, f.deviceId, f.classCode,
                      f.config[0x08], f.headerType, f.flags, f.bar[0]);
        // The error text holds a path of unknown length, so it is appended as a string instead of
        // going through the fixed line buffer.
        text += line + std::string(f.headerError[0] != '\0' ? f.headerError : "read") + "\n";
    }
    text += "open " + std::to_string(Ortex_open2()) + "\n";
    // One line per card the library knows, including those it could not open, with the state and
    // the reason.
    for (int32_t position = 0; position < Ortex_ext_cardcount(); ++position) {
        OrtexCardStatus s{};
        s.size = sizeof s;
        if (Ortex_ext_cardstatus(position, &s) != 0) break;
        std::snprintf(line, sizeof line, "card %02x:%02x.%x state %d id %d ", s.bus, s.device,
                      s.function, s.state, s.cardId);
        text += line + std::string(s.detail) + "\n";
    }
    Ortex_close2();
    return text;
}

class Unreadable : public ::testing::TestWithParam<UnreadableCase> {};

// The tree is built and put to use by the parent, then Found runs in a child without rights and
// hands back its findings as text. The comparison is made here in the parent, where a failed
// expectation counts for the test.
TEST_P(Unreadable, ListedFromTheAttributesAndNeverMappedOnGuesses) {
    fake::FakeSysfs sys;
    // Each tree starts with this readable function, which is why every expected text opens with
    // the same line and shows what a normal read looks like beside the failed ones.
    sys.Add("00:00.0").Ids(0x8086, 0x1237).Class(0x060000).Revision(0x02);
    GetParam().build(sys);
    sys.Use();
    const std::optional<std::string> got = unprivileged::Run(Found);
    // Without a result there is nothing to compare, as a user with full rights could read the
    // closed files anyway; the case is skipped, not failed.
    if (!got) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(*got, Replaced(GetParam().expected, sys.DevicesDir()));
}

// Adds a card that can be opened: memory decoding and bus mastering are on, and BAR 0 is a 4 MiB
// window. The cases take the right to read away afterwards where they need to.
void Card(fake::FakeSysfs& sys, const std::string& address, uint64_t bar0) {
    sys.Add(address)
        .Ids(0x534e, 0x0101)
        .Class(0x118000)
        .Revision(0x01)
        .Command(0x0006)
        .MemBar(0, bar0, 0x400000)
        .OpenResource(0);
}

INSTANTIATE_TEST_SUITE_P(
    Sysfs, Unreadable,
    ::testing::Values(
        UnreadableCase{
            "ACardsConfig",
            [](fake::FakeSysfs& sys) {
                Card(sys, "00:04.0", 0xfe000000);
                // Adding the address again goes on with the card made above. Its IDs, class and
                // revision are still listed, but flags and bar0 stay 0 although the card has both
                // set. The card is not mapped, gets ID -1, and the open returns 1 with no other
                // card present.
                sys.Add("00:04.0").CloseConfig();
            },
            "00:00.0 8086:1237 class 060000 rev 02 header 00 flags 0 bar0 00000000 read\n"
            "00:04.0 534e:0101 class 118000 rev 01 header 00 flags 0 bar0 00000000 "
            "cannot read $D/0000:00:04.0/config: permission denied\n"
            "open 1\n"
            "card 00:04.0 state 7 id -1 cannot read $D/0000:00:04.0/config: permission denied\n"},
        UnreadableCase{
            "ANonCardsConfig",
            [](fake::FakeSysfs& sys) {
                // An unreadable function that is not a card keeps its error to itself: the card
                // after it is read, mapped and opened, and Ortex_open2 returns 0.
                sys.Add("00:03.0").Ids(0x1234, 0x11e8).Class(0x00ff00).Revision(0x10).CloseConfig();
                Card(sys, "00:04.0", 0xfe000000);
            },
            "00:00.0 8086:1237 class 060000 rev 02 header 00 flags 0 bar0 00000000 read\n"
            "00:03.0 1234:11e8 class 00ff00 rev 10 header 00 flags 0 bar0 00000000 "
            "cannot read $D/0000:00:03.0/config: permission denied\n"
            "00:04.0 534e:0101 class 118000 rev 01 header 00 flags 1 bar0 fe000000 read\n"
            "open 0\n"
            "card 00:04.0 state 1 id 0 \n"},
        UnreadableCase{
            "ABridgesConfigWithACardBehindIt",
            [](fake::FakeSysfs& sys) {
                // The bridge's own configuration cannot be read, yet the bus behind it must still
                // be scanned, or the card on it would be lost. It is listed with class 060400 and
                // header 01 all the same.
                sys.Add("00:03.0")
                    .Ids(0x1b36, 0x0001)
                    .Class(0x060400)
                    .Header(0x01)
                    .Buses(0, 1, 1)
                    .CloseConfig();
                // The card sits on bus 1, so its line in the expected text proves that the closed
                // bridge was followed; state 1 and ID 0 match the directly attached card of the
                // case above.
                Card(sys, "01:02.0", 0xfe000000);
            },
            "00:00.0 8086:1237 class 060000 rev 02 header 00 flags 0 bar0 00000000 read\n"
            "00:03.0 1b36:0001 class 060400 rev 00 header 01 flags 0 bar0 00000000 "
            "cannot read $D/0000:00:03.0/config: permission denied\n"
            "01:02.0 534e:0101 class 118000 rev 01 header 00 flags 1 bar0 fe000000 read\n"
            "open 0\n"
            "card 01:02.0 state 1 id 0 \n"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
