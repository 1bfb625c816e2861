// SPDX-License-Identifier: MIT
#include <windows.h>

#include "wine_paths.h"

namespace tarvexfile {
namespace {

// A function that Wine's kernel32 exports to Windows programs; null on Windows.
template <typename Function>
Function WineFunction(const char* name) {
    // kernel32 is loaded in every Windows process, so the handle needs no LoadLibrary and no
    // release. Looking the name up at run time lets the same program start on Windows, where
    // linking to the export would fail.
    const FARPROC function = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace

bool UnixPathUnderWine(const std::wstring& windowsPath, std::string& unixPath) {
    const auto toUnix = WineFunction<char* (*)(const wchar_t*)>("wine_get_unix_file_name");
    char* path = toUnix != nullptr ? toUnix(windowsPath.c_str()) : nullptr;
    if (path == nullptr) return false;
    unixPath = path;
    // Wine allocates the result on the process heap and leaves it to the caller, so it is freed
    // here once copied.
    HeapFree(GetProcessHeap(), 0, path);
    return true;
}

std::wstring WindowsPathUnderWine(const std::string& unixPath) {
    const auto toDos = WineFunction<wchar_t* (*)(const char*)>("wine_get_dos_file_name");
    wchar_t* dos = toDos != nullptr ? toDos(unixPath.c_str()) : nullptr;
    // Covers both a missing export and a failed conversion; a std::wstring must not be built from
    // null.
    if (dos == nullptr) return L"";
    std::wstring path = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return path;
}

}  // namespace tarvexfile
