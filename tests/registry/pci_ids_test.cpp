// SPDX-License-Identifier: MIT
// The PCI ID database as the registry pass reads it, also while another process
// cuts it short.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pci_ids.h"

namespace {

namespace fs = std::filesystem;
using tarvexreg::PciIds;

class PciIdsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        path =
            (fs::temp_directory_path() / ("tarvex-pci-ids-" + std::to_string(::getpid()))).string();
    }
    void TearDown() override { fs::remove(path); }

    std::string path;
};

// Vendors 0001 to `vendors` (below 8086), each with device 0001; vendor 8086 last.
std::string Database(unsigned vendors) {
    std::string text = "# a PCI ID database\n";
    char line[96];
    for (unsigned v = 1; v <= vendors; ++v) {
        std::snprintf(line, sizeof line, "%04x  Vendor %04x\n\t0001  Device of vendor %04x\n", v, v,
                      v);
        text += line;
    }
    text += "8086  Intel Corporation\n\t244e  82801 PCI Bridge\nC 00  Unclassified device\n";
    return text;
}

TEST_F(PciIdsFile, NamesTheWantedDevicesAndTheirVendors) {
    std::ofstream(path) << Database(16);
    const PciIds ids = PciIds::Load(
        path, {PciIds::Key(0x8086, 0x244e), PciIds::Key(0x0003, 0x0001), PciIds::Key(0x0004, 2)});
    EXPECT_EQ(ids.Name(0x8086, 0x244e), "Intel Corporation 82801 PCI Bridge");
    EXPECT_EQ(ids.Name(0x0003, 0x0001), "Vendor 0003 Device of vendor 0003");
    EXPECT_EQ(ids.Name(0x0004, 0x0002), "Vendor 0004 Device 0002");
    EXPECT_EQ(ids.Name(0x0005, 0x0001), "Device 0005:0001") << "not wanted: not kept";
}

TEST_F(PciIdsFile, AFileOver16MiBGivesNoNames) {
    std::ofstream(path) << Database(16);
    fs::resize_file(path, (16u << 20) + 1);
    EXPECT_EQ(PciIds::Load(path, {PciIds::Key(0x0003, 0x0001)}).Name(0x0003, 0x0001),
              "Device 0003:0001");
}

// Another process cuts the file short and writes it whole again, over and over,
// while this one reads it: every read gives the names before the cut, or all of
// them, and never a signal (the test process would die of it).
TEST_F(PciIdsFile, AFileCutShortWhileItIsReadGivesTheNamesBeforeTheCut) {
    const std::string whole = Database(30000);  // about 1.5 MB, as pci.ids
    std::ofstream(path) << whole;
    const pid_t reader = ::getpid();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Until killed, or until the reader is gone (had it died of a signal).
        while (::getppid() == reader) {
            fs::resize_file(path, whole.size() / 7);
            std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << whole;
        }
        ::_exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int reads = 0, whole_reads = 0;
    for (; reads < 200 && std::chrono::steady_clock::now() < until; ++reads) {
        const PciIds ids =
            PciIds::Load(path, {PciIds::Key(0x0001, 0x0001), PciIds::Key(0x8086, 0x244e)});
        const std::string first = ids.Name(0x0001, 0x0001), last = ids.Name(0x8086, 0x244e);
        EXPECT_EQ(first, "Vendor 0001 Device of vendor 0001") << "never cut: at the start";
        EXPECT_TRUE(last == "Intel Corporation 82801 PCI Bridge" ||
                    last == "Intel Corporation Device 244e" || last == "Device 8086:244e")
            << last;
        whole_reads += last != "Device 8086:244e";
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_GE(reads, 30);
    std::printf("%d reads of a file cut short under them, %d of them whole\n", reads, whole_reads);
}

}  // namespace
