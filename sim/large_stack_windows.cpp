// SPDX-License-Identifier: MIT
#include <process.h>
#include <windows.h>

#include "large_stack.h"
#include "system_message.h"

namespace tarvexsim {
namespace {

unsigned __stdcall Run(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return 0;
}

}  // namespace

bool RunOnLargeStack(size_t stackBytes, const std::function<void()>& work, std::string& error) {
    // Only reserved: pages are committed as the stack grows into them.
    const uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), Run,
                                            const_cast<std::function<void()>*>(&work),
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) {
        error = "cannot make a thread with a stack of " + std::to_string(stackBytes >> 20) +
                " MB: " + tarvexmsg::SystemMessage(GetLastError());
        return false;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(thread);
    WaitForSingleObject(handle, INFINITE);
    // Unlike _beginthread, _beginthreadex leaves the handle to its caller, so it is closed here,
    // after the wait that needs it.
    CloseHandle(handle);
    return true;
}

}  // namespace tarvexsim
