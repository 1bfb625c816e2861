/*
 * Looks in the folder of the module holding this code, then by bare name in the system's search
 * order.
 */
#include "sim_library.h"

#include <windows.h>

#include "system_message.h"

namespace zyndrvx {

void* OpenSimulator(std::string& why) {
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH];
    // The module's reference count stays as it was, so no FreeLibrary is owed.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&OpenSimulator), &self) != 0) {
        const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
        // A result of MAX_PATH means a truncated path, which could name the wrong folder.
        if (n > 0 && n < MAX_PATH) {
            std::wstring beside(path, n);
            beside.erase(beside.find_last_of(L"\\/") + 1);
            beside += L"" TARVEXSIM_SONAME;
            if (HMODULE module = LoadLibraryW(beside.c_str())) return module;
        }
    }
    if (HMODULE module = LoadLibraryA(TARVEXSIM_SONAME)) return module;
    // Tells of the bare-name attempt, the last to fail.
    why = tarvexmsg::SystemMessage(GetLastError());
    return nullptr;
}

void* SimulatorSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace zyndrvx
