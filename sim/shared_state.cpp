#include "shared_state.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

#include "card_model.h"
#include "simulator.h"

namespace tarvexsim {
namespace {

constexpr uint64_t kReady = 0x5441525645585349;  // "TARVEXSI"
constexpr uint32_t kLayoutVersion = 1;
constexpr uint32_t kTraceCapacity = 1u << 16;

size_t Align(size_t n) {
    return (n + 63) & ~size_t{63};
}

struct Layout {
    size_t cardsAt, traceAt, size;
};

Layout LayoutFor(size_t cards) {
    Layout l;
    l.cardsAt = Align(sizeof(SharedHeader));
    l.traceAt = Align(l.cardsAt + cards * sizeof(SharedCard));
    l.size = l.traceAt + size_t{kTraceCapacity} * sizeof(TraceSlot);
    return l;
}

uint64_t Fnv1a(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

template <typename T>
uint64_t Mix(uint64_t hash, const T& value) {
    return Fnv1a(hash, &value, sizeof value);
}

uint64_t Fingerprint(const MachineDesc& m) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = Mix(h, kLayoutVersion);
    h = Mix(h, kTraceCapacity);
    h = Mix(h, m.cards.size());
    for (const CardDesc& c : m.cards) {
        h = Mix(h, c.kind);
        h = Mix(h, c.cardId);
        h = Mix(h, c.bar0);
        for (const ConnectorDesc& k : c.connectors) {
            h = Mix(h, k.loopback);
            h = Mix(h, k.levels);
        }
    }
    return h;
}

uint64_t PowerOnInputs(const CardDesc& c) {
    uint64_t inputs = 0;
    for (size_t p = 0; p < 6; ++p)
        inputs = WithInputLevel(inputs, static_cast<int>(p), c.connectors[p / 3].levels[p % 3]);
    return inputs;
}

void* MapFd(int fd, size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

}  // namespace

std::string SharedStateName(const std::string& machinePath) {
    char name[64];
    std::snprintf(name, sizeof name, "/tarvex-sim-%u-%016" PRIx64,
                  static_cast<unsigned>(::geteuid()),
                  Fnv1a(0xcbf29ce484222325ull, machinePath.data(), machinePath.size()));
    return name;
}

void SharedState::PowerOn(const MachineDesc& machine) const {
    for (size_t i = 0; i < machine.cards.size(); ++i) {
        SharedCard& c = cards_[i];
        c.inputs.store(PowerOnInputs(machine.cards[i]));
        c.state.store(PowerOnState());
        c.lastAccess.store(0);
        c.accesses.store(0);
        c.stray.store(0);
        c.violations.store(0);
    }
}

bool SharedState::Open(const MachineDesc& machine, const std::string& name, SharedState& out,
                       std::string& error) {
    const Layout layout = LayoutFor(machine.cards.size());
    const uint64_t fingerprint = Fingerprint(machine);
    void* base = nullptr;
    bool fresh = true;

    if (name.empty()) {
        base =
            ::mmap(nullptr, layout.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            error =
                std::string("cannot allocate the simulated cards' state: ") + std::strerror(errno);
            return false;
        }
    } else {
        for (int attempt = 0; attempt < 2 && base == nullptr; ++attempt) {
            int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            fresh = fd >= 0;
            if (!fresh && errno == EEXIST) fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
            if (fd < 0) {
                error = "cannot open shared state /dev/shm" + name + ": " + std::strerror(errno);
                return false;
            }
            struct stat st {};
            ::fstat(fd, &st);
            if (!fresh && (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
                ::close(fd);
                error = "shared state /dev/shm" + name +
                        " belongs to another user or is open to others; remove it";
                return false;
            }
            if (fresh && ::ftruncate(fd, static_cast<off_t>(layout.size)) != 0) {
                error = "cannot size shared state /dev/shm" + name + ": " + std::strerror(errno);
                ::close(fd);
                ::shm_unlink(name.c_str());
                return false;
            }
            if (!fresh && static_cast<size_t>(st.st_size) != layout.size) {
                // Made for another machine layout: start again from power-on.
                ::close(fd);
                ::shm_unlink(name.c_str());
                continue;
            }
            base = MapFd(fd, layout.size);
            ::close(fd);
            if (base == nullptr) {
                error = "cannot map shared state /dev/shm" + name + ": " + std::strerror(errno);
                return false;
            }
            if (!fresh) {
                auto* header = static_cast<SharedHeader*>(base);
                // Its creator may still be setting it up; one that died doing so
                // leaves it unready, and it is set up again here.
                for (int i = 0; i < 200 && header->ready.load(std::memory_order_acquire) != kReady;
                     ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (header->ready.load(std::memory_order_acquire) != kReady) {
                    fresh = true;
                } else if (header->fingerprint != fingerprint) {
                    ::munmap(base, layout.size);
                    base = nullptr;
                    ::shm_unlink(name.c_str());
                }
            }
        }
        if (base == nullptr) {
            error = "cannot set up shared state /dev/shm" + name;
            return false;
        }
    }

    out.header_ = static_cast<SharedHeader*>(base);
    out.cards_ = reinterpret_cast<SharedCard*>(static_cast<char*>(base) + layout.cardsAt);
    out.trace_ = reinterpret_cast<TraceSlot*>(static_cast<char*>(base) + layout.traceAt);
    out.name_ = name;
    if (fresh) {
        SharedHeader& h = *out.header_;
        h.fingerprint = fingerprint;
        h.cardCount = static_cast<uint32_t>(machine.cards.size());
        h.traceCapacity = kTraceCapacity;
        h.traceNext.store(0);
        out.PowerOn(machine);
        h.ready.store(kReady, std::memory_order_release);
    }
    return true;
}

}  // namespace tarvexsim
