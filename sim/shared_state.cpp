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
constexpr uint32_t kTraceCapacity = SharedState::kTraceCapacity;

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

std::string Errno() {
    return std::strerror(errno);
}

const char kPrivateHint[] = "or set TARVEX_SIM_STATE=private";

// Only its user may create files in the folder of the shared state, so that nobody
// else can create the state first, or replace it; the folder is made when absent.
bool CheckFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = std::string("no folder for the shared state of the simulated cards: set ") +
                "XDG_RUNTIME_DIR (or HOME), " + kPrivateHint;
        return false;
    }
    struct stat st {};
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder for shared state " + folder + ": " + Errno();
        return false;
    }
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the folder for shared state " + folder + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the folder for shared state " + folder + " (mode " + mode + ", owner " +
                std::to_string(st.st_uid) + ") lets others create files in it; point " +
                "XDG_RUNTIME_DIR at a folder of your own with mode 0700, " + kPrivateHint;
        return false;
    }
    return true;
}

// Whether an attached state was made for this machine and is whole: a header that
// does not match is taken for damaged.
bool Fits(const SharedHeader& h, const MachineDesc& machine, uint64_t fingerprint) {
    return h.fingerprint == fingerprint && h.cardCount == machine.cards.size() &&
           h.traceCapacity == kTraceCapacity;
}

}  // namespace

std::string SharedStatePath(const std::string& stateDir, const std::string& machinePath) {
    char name[64];
    std::snprintf(name, sizeof name, "/tarvex-sim-%016" PRIx64,
                  Fnv1a(0xcbf29ce484222325ull, machinePath.data(), machinePath.size()));
    return stateDir + name;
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

bool SharedState::Open(const MachineDesc& machine, const std::string& path, SharedState& out,
                       std::string& error) {
    const Layout layout = LayoutFor(machine.cards.size());
    const uint64_t fingerprint = Fingerprint(machine);
    void* base = nullptr;
    bool fresh = true;

    if (path.empty()) {
        base =
            ::mmap(nullptr, layout.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            error = "cannot allocate the simulated cards' state: " + Errno();
            return false;
        }
    } else {
        if (!CheckFolder(path.substr(0, path.find_last_of('/')), error)) return false;
        const std::string removeHint = "; remove it (rm '" + path + "'), " + kPrivateHint;
        for (int attempt = 0; attempt < 3 && base == nullptr; ++attempt) {
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            fresh = fd >= 0;
            if (!fresh && errno == EEXIST)
                fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                // A link or a folder in its place is not followed or used.
                const bool inPlace = errno == ELOOP || errno == EISDIR;
                error = "cannot open shared state " + path + ": " + Errno() +
                        (inPlace ? removeHint : "");
                return false;
            }
            struct stat st {};
            ::fstat(fd, &st);
            if (!fresh &&
                (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
                ::close(fd);
                error = "shared state " + path +
                        " belongs to another user, is open to others or is no file" + removeHint;
                return false;
            }
            if (fresh && ::ftruncate(fd, static_cast<off_t>(layout.size)) != 0) {
                error = "cannot size shared state " + path + ": " + Errno();
                ::close(fd);
                ::unlink(path.c_str());
                return false;
            }
            if (!fresh && static_cast<size_t>(st.st_size) != layout.size) {
                // Made for another machine, or cut short: start again from power-on.
                ::close(fd);
                ::unlink(path.c_str());
                continue;
            }
            base = MapFd(fd, layout.size);
            ::close(fd);
            if (base == nullptr) {
                error = "cannot map shared state " + path + ": " + Errno();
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
                } else if (!Fits(*header, machine, fingerprint)) {
                    ::munmap(base, layout.size);
                    base = nullptr;
                    ::unlink(path.c_str());
                }
            }
        }
        if (base == nullptr) {
            error = "cannot set up shared state " + path;
            return false;
        }
    }

    out.header_ = static_cast<SharedHeader*>(base);
    out.cards_ = reinterpret_cast<SharedCard*>(static_cast<char*>(base) + layout.cardsAt);
    out.trace_ = reinterpret_cast<TraceSlot*>(static_cast<char*>(base) + layout.traceAt);
    out.path_ = path;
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
