// SPDX-License-Identifier: MIT
// Register windows on Windows: pages reserved PAGE_NOACCESS, whose accesses raise an
// access violation that a vectored exception handler hands to the shared emulation.
// Any other exception goes on to the handlers after this one (or ends the process),
// so real crashes still crash.
#include <windows.h>

#include "fault_emulation.h"
#include "fault_emulation_os.h"
#include "tarvex_mmio.h"

namespace tarvexsim {
namespace {

bool s_started = false;

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    const uint64_t now = MonotonicNs();
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT& context = *exception->ContextRecord;
    uintptr_t ax = context.Eax;
    const Fault fault =
        EmulateFault(record.ExceptionInformation[1], context.Eip, context.Edx, ax, now);
    if (fault == Fault::Emulated) {
        context.Eax = static_cast<DWORD>(ax);
        context.Eip += TARVEX_MMIO_LENGTH;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (fault == Fault::Foreign) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kForeignAccessMessage,
                  sizeof kForeignAccessMessage - 1, &written, nullptr);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// The performance counter in nanoseconds; its step is the counter's period.
uint64_t MonotonicNs() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<uint64_t>(f.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const auto ticks = static_cast<uint64_t>(count.QuadPart);
    return ticks / frequency * 1000000000u + ticks % frequency * 1000000000u / frequency;
}

uint8_t* ReservePages(size_t length, size_t& size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    size = (length + page - 1) / page * page;
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
}

bool StartFaultEmulation(const SharedState* state, const EmulatedCard* cards, std::string& error) {
    UseCards(state, cards);
    if (s_started) return true;
    // First in line, so that no handler of the program sees an emulated access.
    if (AddVectoredExceptionHandler(1, OnException) == nullptr) {
        error = "cannot install the register emulation's exception handler";
        return false;
    }
    s_started = true;
    if (!UseProbePage()) {
        error = "cannot reserve the page that times the register emulation";
        return false;
    }
    return true;
}

}  // namespace tarvexsim
