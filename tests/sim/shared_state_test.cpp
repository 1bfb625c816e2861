// Two processes on one machine file share its cards; private state shares nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "simulator.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLoopBar0 = 0xfd000000;

// A copy of the bench in a folder of its own, so its shared state is this test's.
class SharedBench : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tarvex-shared-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        machine = (dir / "bench.toml").string();
        fs::copy_file(TARVEX_TEST_MACHINES "/bench.toml", machine);
        ::setenv("TARVEX_SIM", machine.c_str(), 1);
        ::unsetenv("TARVEX_SIM_STATE");
    }
    void TearDown() override {
        ::shm_unlink(tarvexsim::SharedStateName(machine).c_str());
        fs::remove_all(dir);
    }

    // Runs sim_peer with this test's machine; its standard output.
    std::string Peer(const std::string& args, const std::string& state = "shared") {
        const std::string command = "TARVEX_SIM_STATE=" + state + " '" SIM_PEER "' " + args;
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
            EXPECT_EQ(::pclose(pipe), 0) << command;
        }
        return out;
    }

    uint8_t* MapLoopCard() {
        EXPECT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
        const MapRequest request{0x400000, kLoopBar0};
        uint8_t* window = MapPhysToLin(&request);
        EXPECT_NE(window, nullptr) << ZynDrvXLastError();
        return window;
    }

    fs::path dir;
    std::string machine;
};

TEST_F(SharedBench, TwoProcessesSeeOneCard) {
    uint8_t* card = MapLoopCard();
    ASSERT_NE(card, nullptr);
    tarvexsim::Machine* sim = tarvexsim::Machine::Active();
    EXPECT_EQ(sim->StateName(), tarvexsim::SharedStateName(machine));

    MmioWrite8(card + 4 * 6, 0x00);
    MmioWrite8(card + 4 * 1, 0x77);
    EXPECT_EQ(Peer("read 0xfd000000 1"), "119\n");

    const uint64_t mark = sim->TraceNext();
    Peer("write 0xfd000000 2 0x3c");
    EXPECT_EQ(MmioRead8(card + 4 * 2), 0x3c);
    const auto trace = sim->Trace(mark);
    ASSERT_GE(trace.size(), 1u);
    EXPECT_TRUE(trace[0].store) << "the other process's store is in the trace";
    EXPECT_EQ(trace[0].offset, 8u);

    sim->PowerOn();
    EXPECT_EQ(Peer("read 0xfd000000 6"), "247\n") << "0xF7: every port input, ID 2";
}

TEST_F(SharedBench, PrivateStateSharesNothing) {
    ::setenv("TARVEX_SIM_STATE", "private", 1);
    uint8_t* card = MapLoopCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(tarvexsim::Machine::Active()->StateName(), "");
    MmioWrite8(card + 4 * 6, 0x00);
    EXPECT_EQ(Peer("read 0xfd000000 6"), "247\n");
    Peer("write 0xfd000000 6 0x70");
    EXPECT_EQ(MmioRead8(card + 4 * 6), 0x80);
}

TEST_F(SharedBench, AChangedMachineFileStartsFromPowerOn) {
    Peer("write 0xfd000000 6 0x00");
    EXPECT_EQ(Peer("read 0xfd000000 6"), "128\n");
    std::ofstream(machine, std::ios::app)
        << "\n[[card]]\naddress = \"01:03.0\"\nkind = \"494f\"\ncard_id = 0\nbar0 = 0xfdffd000\n";
    EXPECT_EQ(Peer("read 0xfd000000 6"), "247\n");
}

TEST_F(SharedBench, StateOfAnotherOwnerIsRefused) {
    const std::string name = tarvexsim::SharedStateName(machine);
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(InitializeZynDrvX(), 0);
    EXPECT_NE(std::string(ZynDrvXLastError()).find("belongs to another user or is open to others"),
              std::string::npos)
        << ZynDrvXLastError();
}

}  // namespace
