/*
 * Loads the simulator library and looks up its symbols through the Windows loader. The copy beside
 * the module that contains this code is tried first, then the bare name by the loader's own
 * search. If both fail, the reason describes the second attempt.
 */
#include "windows_sim_library.h"

#include <windows.h>

namespace zyndrvx {
namespace {

std::string SystemMessage(DWORD code) {
    char text[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, n);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

void* OpenSimulator(std::string& why) {
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH];
    // The function's own address identifies the module, be it a DLL or the program; the reference
    // count is unchanged, so nothing needs releasing.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&OpenSimulator), &self) != 0) {
        const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
        // A result of MAX_PATH means that the path was cut short.
        if (n > 0 && n < MAX_PATH) {
            std::wstring beside(path, n);
            beside.erase(beside.find_last_of(L"\\/") + 1);
            beside += L"" TARVEXSIM_SONAME;
            if (HMODULE module = LoadLibraryW(beside.c_str())) return module;
        }
    }
    if (HMODULE module = LoadLibraryA(TARVEXSIM_SONAME)) return module;
    why = SystemMessage(GetLastError());
    return nullptr;
}

void* SimulatorSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace zyndrvx
