// SPDX-License-Identifier: MIT
// Two processes on one machine file share its cards; private state shares nothing.
// The shared state is a file in the user's private runtime folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "shared_state.h"
#include "simulator.h"
#include "tarvex_mmio.h"
#include "zyndrvx.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLoopBar0 = 0xfd000000;

// A copy of the bench in a folder of its own, with a runtime folder of its own for
// the shared state.
class SharedBench : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tarvex-shared-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        runtime = (dir / "run").string();
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        machine = (dir / "bench.toml").string();
        fs::copy_file(TARVEX_TEST_MACHINES "/bench.toml", machine);
        state = tarvexsim::SharedStatePath(runtime, machine);
        ::setenv("TARVEX_SIM", machine.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("TARVEX_SIM_STATE");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs sim_peer with this test's machine; its standard output.
    std::string Peer(const std::string& args, const std::string& mode = "shared") {
        const std::string command = "TARVEX_SIM_STATE=" + mode + " '" SIM_PEER "' " + args;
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
    std::string runtime, machine, state;
};

TEST_F(SharedBench, TwoProcessesSeeOneCard) {
    uint8_t* card = MapLoopCard();
    ASSERT_NE(card, nullptr);
    tarvexsim::Machine* sim = tarvexsim::Machine::Active();
    EXPECT_EQ(sim->StatePath(), state);
    struct stat st {};
    ASSERT_EQ(::stat(state.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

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
    EXPECT_EQ(tarvexsim::Machine::Active()->StatePath(), "");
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

// Only its user can create the state: where others could have made it first, or
// could replace it, the machine is refused with what to do.
TEST_F(SharedBench, StateOthersCouldHaveMadeIsRefused) {
    const struct {
        const char* what;
        bool needsRoot;  // to make a file of another user
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"a state open to others", false,
         [this] {
             ::close(::open(state.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644));
             ::chmod(state.c_str(), 0644);
         },
         " belongs to another user, is open to others or is no file; remove it (rm '"},
        {"a state of another user", true,
         [this] {
             ::close(::open(state.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
             EXPECT_EQ(::chown(state.c_str(), 65534, 65534), 0);
         },
         " belongs to another user, is open to others or is no file; remove it (rm '"},
        {"a folder in its place", false, [this] { fs::create_directory(state); },
         ": Is a directory; remove it (rm '"},
        {"a symbolic link in its place", false, [this] { fs::create_symlink(machine, state); },
         ": Too many levels of symbolic links; remove it (rm '"},
        {"a runtime folder others may write to", false,
         [this] { fs::permissions(runtime, fs::perms::all); },
         " (mode 0777, owner " + std::to_string(::geteuid()) +
             ") lets others create files in it; point XDG_RUNTIME_DIR at a folder of your own "
             "with mode 0700, or set TARVEX_SIM_STATE=private"},
        {"a runtime folder of another user", true,
         [this] { EXPECT_EQ(::chown(runtime.c_str(), 65534, 65534), 0); },
         " (mode 0700, owner 65534) lets others create files in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        c.make();
        EXPECT_EQ(InitializeZynDrvX(), 0);
        EXPECT_NE(std::string(ZynDrvXLastError()).find(c.message), std::string::npos)
            << ZynDrvXLastError();
        fs::remove_all(state);
        fs::permissions(runtime, fs::perms::owner_all);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(runtime.c_str(), 0, 0), 0);
        }
    }
    EXPECT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
}

TEST_F(SharedBench, WithoutARuntimeFolderTheStateIsInTheCacheFolder) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    const std::string home = (dir / "home").string();
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
    EXPECT_EQ(tarvexsim::Machine::Active()->StatePath(),
              tarvexsim::SharedStatePath(home + "/.cache", machine));
    EXPECT_EQ(fs::status(home + "/.cache").permissions(), fs::perms::owner_all) << "made for it";
}

TEST(SharedBenchStart, WithoutAnyFolderTheMessageSaysWhatToSet) {
    ::setenv("TARVEX_SIM", TARVEX_TEST_MACHINES "/bench.toml", 1);
    ::unsetenv("TARVEX_SIM_STATE");
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) ::unsetenv(name);
    EXPECT_EQ(InitializeZynDrvX(), 0);
    EXPECT_NE(std::string(ZynDrvXLastError())
                  .find("no folder for the shared state of the simulated cards: set "
                        "XDG_RUNTIME_DIR (or HOME), or set TARVEX_SIM_STATE=private"),
              std::string::npos)
        << ZynDrvXLastError();
}

void Poke(const std::string& path, size_t offset, uint64_t value, size_t size) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &value, size, static_cast<off_t>(offset)), static_cast<ssize_t>(size));
    ::close(fd);
}

// A state whose header was damaged (by a program that died writing it, say) is made
// again from power-on rather than trusted.
TEST_F(SharedBench, ADamagedStateIsMadeAgain) {
    using tarvexsim::SharedHeader;
    const struct {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"a trace capacity of 0",
         [](const std::string& p) { Poke(p, offsetof(SharedHeader, traceCapacity), 0, 4); }},
        {"another trace capacity",
         [](const std::string& p) { Poke(p, offsetof(SharedHeader, traceCapacity), 7, 4); }},
        {"another number of cards",
         [](const std::string& p) { Poke(p, offsetof(SharedHeader, cardCount), 1000, 4); }},
        {"another fingerprint",
         [](const std::string& p) { Poke(p, offsetof(SharedHeader, fingerprint), 1, 8); }},
        {"never made ready",
         [](const std::string& p) { Poke(p, offsetof(SharedHeader, ready), 0, 8); }},
        {"cut short", [](const std::string& p) { fs::resize_file(p, 100); }},
        {"grown", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Peer("write 0xfd000000 6 0x00");
        ASSERT_EQ(Peer("read 0xfd000000 6"), "128\n") << "every port an output";
        c.damage(state);
        EXPECT_EQ(Peer("read 0xfd000000 6"), "247\n") << "from power-on";
        EXPECT_EQ(Peer("read 0xfd000000 1"), "255\n") << "and whole";
    }
}

// Two processes started together, each attaching to the bench and making one
// access of its first card; false when either failed.
bool TwoAccessesAtOnce(const std::string& machine, const std::string& runtime) {
    int start[2];
    if (::pipe(start) != 0) return false;
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            char go;
            [[maybe_unused]] const ssize_t n = ::read(start[0], &go, 1);
            tarvexsim::MachineOptions options;
            options.stateDir = runtime;
            std::string error;
            tarvexsim::Machine* m = tarvexsim::Machine::Load(machine, options, error);
            if (m == nullptr) ::_exit(1);
            m->Access(0, 0, false, 0);
            ::_exit(0);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    bool ok = true;
    for (const pid_t child : children) {
        int status = 0;
        ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// The accesses the first card of the state at `path` has counted, read from the
// file; ~0 when it is not a whole, ready state.
uint64_t FirstCardAccesses(const std::string& path) {
    using tarvexsim::SharedCard;
    using tarvexsim::SharedHeader;
    const int fd = ::open(path.c_str(), O_RDONLY);
    uint64_t ready = 0, accesses = ~uint64_t{0};
    const auto cardsAt = (sizeof(SharedHeader) + 63) / 64 * 64;
    const bool read = fd >= 0 && ::pread(fd, &ready, 8, offsetof(SharedHeader, ready)) == 8 &&
                      ::pread(fd, &accesses, 8,
                              static_cast<off_t>(cardsAt + offsetof(SharedCard, accesses))) == 8;
    if (fd >= 0) ::close(fd);
    return read && ready == 0x5441525645585349 ? accesses : ~uint64_t{0};
}

// Two processes that find no state, or a damaged one, at the same moment end on
// one bench: each sees the other's access. Repeated, since it is a race.
TEST_F(SharedBench, ProcessesStartingTogetherShareOneBench) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> prepare;
    } cases[] = {
        {"no state", [](const std::string& p) { fs::remove(p); }},
        {"a state cut short", [](const std::string& p) { fs::resize_file(p, 100); }},
        {"a state never made ready",
         [](const std::string& p) { Poke(p, offsetof(tarvexsim::SharedHeader, ready), 0, 8); }},
        {"a state of another machine",
         [](const std::string& p) {
             Poke(p, offsetof(tarvexsim::SharedHeader, fingerprint), 1, 8);
         }},
    };
    constexpr int kTries = 1000;
    ASSERT_TRUE(TwoAccessesAtOnce(machine, runtime));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh starts the given number of times; the kinds of damage share as many.
        const int tries = &c == &cases[0] ? kTries : kTries / 3 + 1;
        const auto begin = std::chrono::steady_clock::now();
        int splits = 0;
        for (int i = 0; i < tries; ++i) {
            c.prepare(state);
            ASSERT_TRUE(TwoAccessesAtOnce(machine, runtime));
            if (FirstCardAccesses(state) != 2) ++splits;
        }
        EXPECT_EQ(splits, 0) << "in " << tries << " tries";
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    }
}

// Loads the bench in a child process with its state in `runtime`; whether it loaded.
bool LoadsInAChild(const std::string& machine, const std::string& runtime) {
    const pid_t child = ::fork();
    if (child == 0) {
        tarvexsim::MachineOptions options;
        options.stateDir = runtime;
        std::string error;
        ::_exit(tarvexsim::Machine::Load(machine, options, error) != nullptr ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folder is checked as it is used: a link that another process swaps in on its
// path while the state is made never puts the state in a folder others may write to.
TEST_F(SharedBench, ALinkSwappedOnThePathRedirectsNothing) {
    const fs::path open = dir / "open", link = dir / "link";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    fs::create_directory_symlink(open, link);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        // The runtime folder and the link change places, over and over.
        for (int i = 0; i < 2000000; ++i)
            ::renameat2(AT_FDCWD, runtime.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        ::_exit(0);
    }
    int loaded = 0, redirected = 0;
    for (int i = 0; i < 400; ++i) {
        loaded += LoadsInAChild(machine, runtime) ? 1 : 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(open)) ++redirected;
        for (const fs::path& folder : {open, link, fs::path(runtime)})
            for (const auto& entry : fs::directory_iterator(folder))
                if (!fs::is_directory(entry.symlink_status())) fs::remove(entry.path());
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(redirected, 0) << "in 400 tries";
    EXPECT_GT(loaded, 0) << "some loads found the folder in place";
}

// A process on the bench notices when another replaces, removes or cuts its state,
// and attaches to the bench's state again when it starts the layer again; an
// access to a state cut under it never kills it.
TEST_F(SharedBench, AStateReplacedUnderAProcessIsLeftForTheBenchs) {
    uint8_t* card = MapLoopCard();
    ASSERT_NE(card, nullptr);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"cut to nothing", [this] { fs::resize_file(state, 0); }},
        {"cut short", [this] { fs::resize_file(state, 100); }},
        {"cut and grown back",
         [this, card] {
             const auto size = fs::file_size(state);
             fs::resize_file(state, 0);
             MmioRead8(card + 4 * 1);  // the cut seen
             fs::resize_file(state, size);
         }},
        {"removed", [this] { fs::remove(state); }},
        {"made anew",
         [this] {
             Poke(state, offsetof(tarvexsim::SharedHeader, fingerprint), 1, 8);
             Peer("read 0xfd000000 1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        MmioRead8(card + 4 * 1);  // on the state as this process has it
        ASSERT_EQ(InitializeZynDrvX(), 1) << ZynDrvXLastError();
        Peer("write 0xfd000000 6 0x00");
        Peer("write 0xfd000000 2 0x3c");
        EXPECT_EQ(MmioRead8(card + 4 * 2), 0x3c) << "the other process's store";
    }
}

}  // namespace
