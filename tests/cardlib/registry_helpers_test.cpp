// SPDX-License-Identifier: MIT
// The conversions of the registry pass: class GUID text, narrow text, and the C
// library's number parsing as the 32-bit target does it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crt_numbers.h"
#include "registry_pass.h"

namespace {

// Each field is read from its fixed place in the text. A bad digit ends just its own field, so
// 4D3GE972 gives 0x4D3 and xyzw gives 0 while 11CE after them is still read. Fields beyond a short
// text become zero, and a missing closing brace changes nothing.
TEST(ParseClassGuid, ReadsItsCharacterRangesUnchecked) {
    struct Case {
        const char16_t* text;
        uint32_t data1;
        uint16_t data2, data3;
        uint8_t data4[8];
    };
    const Case cases[] = {
        {u"{4D36E972-E325-11CE-BFC1-08002BE10318}",
         0x4D36E972,
         0xE325,
         0x11CE,
         {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}},
        {u"{4D36E972-E325}", 0x4D36E972, 0xE325, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // short
        {u"{4D3GE972-xyzw-11CE-BFC1-08002BE10318",
         0x4D3,
         0,
         0x11CE,  // garbled
         {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}},
        {u"", 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DeviceRecord r{};
        // The 0xAA filling shows that fields expected to be zero are really written and not just
        // left alone.
        std::memset(&r.classGuid, 0xAA, sizeof r.classGuid);
        ParseClassGuid(r, c.text);
        EXPECT_EQ(r.classGuid.data1, c.data1);
        EXPECT_EQ(r.classGuid.data2, c.data2);
        EXPECT_EQ(r.classGuid.data3, c.data3);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.classGuid.data4[i], c.data4[i]) << i;
    }
}

// A field of 8 bytes holds 7 characters and the terminator. Each of the two characters outside
// ASCII becomes one question mark, and empty text still writes the terminator.
TEST(CopyNarrow, CutsTerminatesAndMarksWhatAsciiCannotHold) {
    char field[8];
    std::memset(field, 'z', sizeof field);
    CopyNarrow(field, sizeof field, u"abcdefghij");
    EXPECT_STREQ(field, "abcdefg");
    CopyNarrow(field, sizeof field, u"Ger\u00e4t\u2122");
    EXPECT_STREQ(field, "Ger?t?");
    CopyNarrow(field, sizeof field, u"");
    EXPECT_STREQ(field, "");
}

// Both parsers skip leading spaces and stop at the first character that is not a digit, giving 0
// if there was none. Values too large are held at the 32-bit limit: 0x123456789 would fit a 64-bit
// unsigned long, but here it gives 0xFFFFFFFF.
TEST(CrtNumbers, AsThe32BitTarget) {
    EXPECT_EQ(Wtoi32(u"  42abc"), 42);
    EXPECT_EQ(Wtoi32(u"-7"), -7);
    EXPECT_EQ(Wtoi32(u"x1"), 0);
    EXPECT_EQ(Wtoi32(u"99999999999"), INT32_MAX);
    EXPECT_EQ(Strtoul32Hex(u"8086&DEV"), 0x8086u);
    EXPECT_EQ(Strtoul32Hex(u" 0x1F"), 0x1Fu);
    EXPECT_EQ(Strtoul32Hex(u"-1"), 0xFFFFFFFFu);
    EXPECT_EQ(Strtoul32Hex(u"123456789"), 0xFFFFFFFFu) << "beyond 32 bits";
    EXPECT_EQ(Strtoul32Hex(u"G1"), 0u);
    EXPECT_EQ(Strtoul32Hex(u""), 0u);
}

}  // namespace
