// SPDX-License-Identifier: MIT
// Register windows on Linux: pages mapped PROT_NONE, whose accesses raise SIGSEGV;
// the handler hands them to the shared emulation and everything else to the handler
// installed before it. A shared state cut under its mapping raises SIGBUS, which
// the state answers with memory of this process in its place.
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "fault_emulation.h"
#include "fault_emulation_os.h"
#include "shared_state_os.h"
#include "tarvex_mmio.h"

namespace tarvexsim {
namespace {

// A handler installed before ours, for one signal, and whether it has had its one
// call when it asked for SA_RESETHAND: from then on the kernel would have given the
// default action.
struct Previous {
    struct sigaction action;
    std::atomic<bool> spent{false};
};
Previous s_previous;
Previous s_previousBus;
bool s_started = false;

// Runs the handler before as the kernel would have run it: with its sa_mask and,
// unless SA_NODEFER, the signal blocked, on top of the interrupted code's mask
// (this handler blocks nothing of its own); returning restores that mask.
void CallPrevious(const struct sigaction& previous, int sig, siginfo_t* info, void* context) {
    sigset_t block = previous.sa_mask;
    if ((previous.sa_flags & SA_NODEFER) == 0) sigaddset(&block, sig);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    if ((previous.sa_flags & SA_SIGINFO) != 0)
        previous.sa_sigaction(sig, info, context);
    else
        previous.sa_handler(sig);
}

// Hands a signal that is not ours to the handler installed before us, as it would
// have had it without the simulator, once only when it asked for SA_RESETHAND.
// Without one, a fault gets the default action: restored, it ends the process when
// the faulting instruction runs again. A signal that a process sent (kill, raise:
// si_code <= 0) is no fault: ignored when it was ignored before, else the default
// action at once.
void Chain(Previous& before, int sig, siginfo_t* info, void* context) {
    const struct sigaction& previous = before.action;
    const bool installed = previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
    const bool once = (static_cast<unsigned>(previous.sa_flags) & SA_RESETHAND) != 0;
    if (installed && !(once && before.spent.exchange(true))) {
        CallPrevious(previous, sig, info, context);
        return;
    }
    const bool sent = info->si_code <= 0;
    if (sent && previous.sa_handler == SIG_IGN) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    if (sent) raise(sig);
}

// A fault in a state whose file was cut runs again on the memory put in its place.
void OnBusError(int sig, siginfo_t* info, void* context) {
    if (info->si_code > 0 && StandInForCutState(reinterpret_cast<uintptr_t>(info->si_addr))) return;
    Chain(s_previousBus, sig, info, context);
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
    if (info->si_code <= 0) return Chain(s_previous, sig, info, context);
    greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    auto ax = static_cast<uintptr_t>(regs[kRegAx]);
    const Fault fault = EmulateFault(reinterpret_cast<uintptr_t>(info->si_addr),
                                     static_cast<uintptr_t>(regs[kRegIp]),
                                     static_cast<uintptr_t>(regs[kRegDx]), ax, now);
    if (fault == Fault::Emulated) {
        regs[kRegAx] = static_cast<greg_t>(ax);
        regs[kRegIp] += TARVEX_MMIO_LENGTH;
        return;
    }
    if (fault == Fault::Foreign) {
        [[maybe_unused]] const ssize_t ignored =
            ::write(2, kForeignAccessMessage, sizeof kForeignAccessMessage - 1);
    }
    Chain(s_previous, sig, info, context);
}
#endif

}  // namespace

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint8_t* ReservePages(size_t length, size_t& size) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size = (length + page - 1) / page * page;
    void* p = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p != MAP_FAILED ? static_cast<uint8_t*>(p) : nullptr;
}

bool StartFaultEmulation(const SharedState* state, const EmulatedCard* cards, std::string& error) {
#if defined(__x86_64__) || defined(__i386__)
    UseCards(state, cards);
    if (s_started) return true;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // On the thread's alternate stack where it has one, so that a handler of the
    // program's own that waits there for a stack overflow still gets it.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    struct sigaction busError = action;
    busError.sa_sigaction = OnBusError;
    if (sigaction(SIGSEGV, &action, &s_previous.action) != 0 ||
        sigaction(SIGBUS, &busError, &s_previousBus.action) != 0) {
        error = std::string("cannot install the register emulation: ") + std::strerror(errno);
        return false;
    }
    s_started = true;
    if (!UseProbePage()) {
        error = "cannot map the page that times the register emulation";
        return false;
    }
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

}  // namespace tarvexsim
