#include "fault_emulation.h"

#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "tarvex_card.h"
#include "tarvex_mmio.h"
#include "trace.h"

namespace tarvexsim {
namespace {

constexpr size_t kMaxWindows = 64;
constexpr uint32_t kCalibrationCard = 0xFFFFFFFF;
constexpr auto kReadGapNs = static_cast<uint64_t>(TARVEX_KIND2_READ_DELAY_US * 1000.0);
// Noise in the timing of the emulation: an access short by less is not counted.
constexpr uint64_t kTimingToleranceNs = 250;

struct Window {
    std::atomic<uintptr_t> base;
    std::atomic<uintptr_t> size;
    std::atomic<uint32_t> card;
};

Window s_windows[kMaxWindows];
std::atomic<size_t> s_windowCount{0};

std::atomic<const SharedState*> s_state{nullptr};
std::atomic<const EmulatedCard*> s_cards{nullptr};
std::atomic<uint8_t*> s_probePage{nullptr};
std::atomic<uint64_t> s_overheadNs{std::numeric_limits<uint64_t>::max()};

// The emulation's cost is taken as the smallest ever seen in this process, so that a
// gap is never judged shorter than it was.
void LowerOverhead(uint64_t candidate) {
    uint64_t overhead = s_overheadNs.load(std::memory_order_relaxed);
    while (candidate < overhead &&
           !s_overheadNs.compare_exchange_weak(overhead, candidate, std::memory_order_relaxed)) {
    }
}
struct sigaction s_previous;
bool s_started = false;

const Window* FindWindow(uintptr_t address) {
    const size_t n = s_windowCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i) {
        const uintptr_t base = s_windows[i].base.load(std::memory_order_relaxed);
        if (address >= base && address - base < s_windows[i].size.load(std::memory_order_relaxed))
            return &s_windows[i];
    }
    return nullptr;
}

// Hands a signal that is not ours to the handler installed before us, as it would
// have had it without the simulator. Without one, a fault gets the default action:
// restored, it ends the process when the faulting instruction runs again. A signal
// that a process sent (kill, raise: si_code <= 0) is no fault: ignored when it was
// ignored before, else the default action at once.
void Chain(int sig, siginfo_t* info, void* context) {
    const bool installed = s_previous.sa_handler != SIG_DFL && s_previous.sa_handler != SIG_IGN;
    if (installed && (s_previous.sa_flags & SA_SIGINFO) != 0) {
        s_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (installed) {
        s_previous.sa_handler(sig);
        return;
    }
    const bool sent = info->si_code <= 0;
    if (sent && s_previous.sa_handler == SIG_IGN) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGSEGV, &fallback, nullptr);
    if (sent) raise(sig);
}

#if defined(__x86_64__)
constexpr int kRegIp = REG_RIP;
constexpr int kRegAx = REG_RAX;
constexpr int kRegDx = REG_RDX;
#elif defined(__i386__)
constexpr int kRegIp = REG_EIP;
constexpr int kRegAx = REG_EAX;
constexpr int kRegDx = REG_EDX;
#endif

#if defined(__x86_64__) || defined(__i386__)
void OnFault(int sig, siginfo_t* info, void* context) {
    const uint64_t now = MonotonicNs();
    // A signal sent by a process carries no fault address.
    if (info->si_code <= 0) return Chain(sig, info, context);
    greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    const auto ip = static_cast<uintptr_t>(regs[kRegIp]);
    const Window* window = FindWindow(address);
    // Code run from inside a window is no register access; its fetch faulted.
    if (window != nullptr && FindWindow(ip) == nullptr) {
        const auto* code = reinterpret_cast<const uint8_t*>(ip);
        const bool load = code[0] == TARVEX_MMIO_LOAD_OPCODE && code[1] == TARVEX_MMIO_MODRM;
        const bool store = code[0] == TARVEX_MMIO_STORE_OPCODE && code[1] == TARVEX_MMIO_MODRM;
        if ((load || store) && static_cast<uintptr_t>(regs[kRegDx]) == address) {
            const uint32_t card = window->card.load(std::memory_order_relaxed);
            const auto offset =
                static_cast<uint32_t>(address - window->base.load(std::memory_order_relaxed));
            const auto al = static_cast<uint8_t>(regs[kRegAx] & 0xFF);
            uint8_t value = 0;
            if (card != kCalibrationCard) value = EmulateAccess(card, offset, store, al, now);
            if (load) regs[kRegAx] = (regs[kRegAx] & ~greg_t{0xFF}) | value;
            regs[kRegIp] += TARVEX_MMIO_LENGTH;
            return;
        }
        static const char kMessage[] =
            "tarvex-sim: a simulated register window was accessed other than by a byte "
            "access of cardlib/card/tarvex_mmio.h\n";
        [[maybe_unused]] const ssize_t ignored = ::write(2, kMessage, sizeof kMessage - 1);
    }
    Chain(sig, info, context);
}

#endif

bool StartProbe() {
    const auto size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* page = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED || !AddWindow(static_cast<uint8_t*>(page), size, kCalibrationCard))
        return false;
    s_probePage.store(static_cast<uint8_t*>(page), std::memory_order_relaxed);
    return true;
}

}  // namespace

// One emulated access of the probe page, timed from outside: the kernel's fault
// round trip as it stands now, a little less than the gap between the starts of
// two back-to-back accesses (which also holds the model's own work).
uint64_t ProbeOverheadNs() {
    uint8_t* page = s_probePage.load(std::memory_order_relaxed);
    if (page == nullptr) return 0;
    const uint64_t start = MonotonicNs();
    MmioRead8(page);
    const uint64_t cost = MonotonicNs() - start;
    LowerOverhead(cost);
    return cost;
}

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

bool AddWindow(uint8_t* base, size_t size, uint32_t card) {
    const size_t i = s_windowCount.load(std::memory_order_relaxed);
    if (i == kMaxWindows) return false;
    s_windows[i].base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_relaxed);
    s_windows[i].size.store(size, std::memory_order_relaxed);
    s_windows[i].card.store(card, std::memory_order_relaxed);
    s_windowCount.store(i + 1, std::memory_order_release);
    return true;
}

uint64_t AccessOverheadNs() {
    return s_overheadNs.load(std::memory_order_relaxed);
}

bool StartFaultEmulation(const SharedState* state, const EmulatedCard* cards, std::string& error) {
#if defined(__x86_64__) || defined(__i386__)
    s_state.store(state, std::memory_order_release);
    s_cards.store(cards, std::memory_order_release);
    if (s_started) return true;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // On the thread's alternate stack where it has one, so that a handler of the
    // program's own that waits there for a stack overflow still gets it.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSEGV, &action, &s_previous) != 0) {
        error = std::string("cannot install the register emulation: ") + std::strerror(errno);
        return false;
    }
    s_started = true;
    if (!StartProbe()) {
        error = "cannot map the page that times the register emulation";
        return false;
    }
    for (int i = 0; i < 16; ++i) ProbeOverheadNs();
    return true;
#else
    (void)state;
    (void)cards;
    error =
        "the simulated machine cannot emulate register accesses on this processor "
        "(it needs x86-64 or i386)";
    return false;
#endif
}

uint8_t EmulateAccess(uint32_t cardIndex, uint32_t offset, bool store, uint8_t value,
                      uint64_t nowNs) {
    const SharedState& state = *s_state.load(std::memory_order_acquire);
    const EmulatedCard& card = s_cards.load(std::memory_order_acquire)[cardIndex];
    SharedCard& shared = state.card(cardIndex);

    const uint64_t inputs = shared.inputs.load(std::memory_order_acquire);
    uint64_t old = shared.state.load(std::memory_order_acquire);
    Access access = store ? ModelStore(card.model, old, inputs, offset, value)
                          : ModelLoad(card.model, old, inputs, offset);
    while (store &&
           !shared.state.compare_exchange_weak(old, access.state, std::memory_order_acq_rel))
        access = ModelStore(card.model, old, inputs, offset, value);

    // Kind 2: the gap between the end of the card's last access and the start of this
    // one, less the kernel's part of emulating an access: the smallest round trip
    // this process has seen, timed again at every access since the processor's
    // speed drifts. A delay that was kept is thus never counted; one that was short
    // is counted unless the processor has become slower than at its fastest by more
    // than the shortfall (the README has the figures).
    bool violation = false;
    if (card.kind == TARVEX_KIND2) {
        ProbeOverheadNs();
        const uint64_t previous = shared.lastAccess.load(std::memory_order_acquire);
        if (previous != 0) {
            const uint64_t then = previous >> 1;
            const uint64_t gap = nowNs > then ? nowNs - then : 0;
            LowerOverhead(gap);
            const uint64_t overhead = AccessOverheadNs();
            const uint64_t need = (previous & 1) != 0 ? card.writeGapNs : kReadGapNs;
            violation = (gap > overhead ? gap - overhead : 0) + kTimingToleranceNs < need;
        }
    }
    shared.accesses.fetch_add(1, std::memory_order_relaxed);
    if (access.stray) shared.stray.fetch_add(1, std::memory_order_relaxed);
    if (violation) shared.violations.fetch_add(1, std::memory_order_relaxed);

    TraceEntry entry{};
    entry.timeNs = nowNs;
    entry.card = cardIndex;
    entry.offset = offset;
    entry.store = store;
    entry.value = store ? value : access.value;
    entry.stray = access.stray;
    entry.violation = violation;
    AppendTrace(state, entry);
    if (card.kind == TARVEX_KIND2)
        shared.lastAccess.store(MonotonicNs() << 1 | (store ? 1 : 0), std::memory_order_release);
    return access.value;
}

}  // namespace tarvexsim
