// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "discovery.h"
#include "library_state.h"
#include "os_services.h"

using ortex::g_state;

namespace {

// Versions below 4.90 return the previous kind, so 4.89 with 3 stays 3. From 4.90 on the previous
// kind is ignored: 5.1 gives 3 even after 4, and major versions from 6 up give 4.
TEST(OsKind, FromVersion) {
    struct Case {
        uint32_t major, minor;
        int32_t previous, kind;
    };
    const Case cases[] = {
        {4, 0, 0, 0},  {4, 10, 0, 0}, {4, 89, 3, 3},  // 95, 98, NT 4.0: the kind is kept
        {4, 90, 0, 1},                                // Me
        {5, 0, 0, 3},  {5, 1, 4, 3},  {5, 2, 0, 3},   // 2000, XP, 2003
        {6, 0, 0, 4},  {6, 1, 1, 4},  {10, 0, 0, 4},  // Vista and later
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsKindFromVersion(c.major, c.minor, c.previous), c.kind)
            << c.major << "." << c.minor;
}

TEST(OsKind, LinuxReportsVistaAndLater) {
    DetectOsKind();
    EXPECT_EQ(g_state.osKind, 4);
}

TEST(OsKind, VersionQueryWantsTheRecordSize) {
    OsVersionInfo info{};
    // The size field has to be set before the call. The wide record takes 20 bytes of numbers and
    // 128 two-byte characters, 276 in all; the narrow one takes 20 + 128 = 148 and is refused.
    info.dwOSVersionInfoSize = 148;  // the narrow record's size
    EXPECT_FALSE(OsGetVersion(info));
    info.dwOSVersionInfoSize = 276;
    ASSERT_TRUE(OsGetVersion(info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
}

}  // namespace
