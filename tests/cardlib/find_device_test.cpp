// SPDX-License-Identifier: MIT
// FindDevice and FindNextDevice over a scanned fake tree.
#include <gtest/gtest.h>

#include "discovery.h"
#include "library_state.h"
#include "support/fake_sysfs.h"

using ortex::g_state;

namespace {

// 0xFFFF cannot be a real devfn, which is at most 31 * 8 + 7 = 255, so a missing record fails the
// comparison instead of dereferencing null.
uint32_t Devfn(const DeviceRecord* d) {
    return d != nullptr ? d->devfn : 0xFFFF;
}

// Holds only while no discovery has filled the list in this process, which the first assertion
// checks.
TEST(FindDevice, EmptyListFindsNothing) {
    ASSERT_EQ(g_state.deviceList.head, nullptr);
    for (uint32_t n : {0u, 1u, 2u, 100u}) EXPECT_EQ(FindDevice(0x534e, 0x0101, n), nullptr);
    EXPECT_EQ(FindNextDevice(0x534e, 0x0101, nullptr), nullptr);
}

// Only 00:00.0 and 00:03.0 match both numbers; the two between them differ in the device or the
// vendor.
TEST(FindDevice, CountsMatchesInListOrder) {
    fake::FakeSysfs sys;
    sys.Add("00:00.0").Ids(0x534e, 0x0101);
    sys.Add("00:01.0").Ids(0x534e, 0x494f);
    sys.Add("00:02.0").Ids(0x1234, 0x0101);
    sys.Add("00:03.0").Ids(0x534e, 0x0101);
    sys.Use();
    // The fake tree is put in use first, because this scan fills the list that the searches read.
    PrepareDiscovery();

    // Occurrences count from 1, so 0 finds nothing even though matches exist.
    EXPECT_EQ(FindDevice(0x534e, 0x0101, 0), nullptr);
    EXPECT_EQ(Devfn(FindDevice(0x534e, 0x0101, 1)), 0u);
    EXPECT_EQ(Devfn(FindDevice(0x534e, 0x0101, 2)), 3u * 8) << "the later one in scan order";
    EXPECT_EQ(FindDevice(0x534e, 0x0101, 3), nullptr);
    EXPECT_EQ(Devfn(FindDevice(0x534e, 0x494f, 1)), 1u * 8);

    // A null start begins at the head of the list; otherwise the search resumes behind the given
    // record, so starting from the last match gives null.
    const DeviceRecord* first = FindNextDevice(0x534e, 0x0101, nullptr);
    EXPECT_EQ(first, FindDevice(0x534e, 0x0101, 1));
    EXPECT_EQ(FindNextDevice(0x534e, 0x0101, first), FindDevice(0x534e, 0x0101, 2));
    EXPECT_EQ(FindNextDevice(0x534e, 0x0101, FindDevice(0x534e, 0x0101, 2)), nullptr);
}

}  // namespace
