// SPDX-License-Identifier: MIT
#include <windows.h>

#include "library_loader.h"
#include "system_message.h"

namespace tarvexload {

// Tries the folder of the module that holds `anchor`, then the system's search, and resolves
// exports in what was opened. Failures come back as null with the system's message for the last
// error.
void* OpenBeside(const void* anchor, const char* file, std::string& why) {
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    // UNCHANGED_REFCOUNT takes no reference on the module, so there is none to free.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(anchor), &module) != 0) {
        const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        // A result of MAX_PATH means that the path was cut short; the folder is then skipped and
        // the search below decides.
        if (n > 0 && n < MAX_PATH) {
            std::wstring beside(path, n);
            beside.erase(beside.find_last_of(L"\\/") + 1);
            // Our file names are ASCII.
            for (const char* c = file; *c != '\0'; ++c) beside += static_cast<wchar_t>(*c);
            if (HMODULE library = LoadLibraryW(beside.c_str())) return library;
        }
    }
    if (HMODULE library = LoadLibraryA(file)) return library;
    // Read directly after the failed load, so the reason is that of the search, not of the attempt
    // beside the module.
    why = tarvexmsg::SystemMessage(GetLastError());
    return nullptr;
}

void* Symbol(void* library, const char* name, std::string& why) {
    const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
    if (symbol == nullptr) why = tarvexmsg::SystemMessage(GetLastError());
    return reinterpret_cast<void*>(symbol);
}

}  // namespace tarvexload
