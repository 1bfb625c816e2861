// SPDX-License-Identifier: MIT
#include <windows.h>

#include "unix_home.h"
#include "wine_paths.h"

namespace zyndrvx {

// Wine names the Unix home (its HOME, else the user's entry in the password file) in
// WINEHOMEDIR as an NT path, \??\Z:\home\ann, for its own programs.
std::string UnixHome() {
    const DWORD size = GetEnvironmentVariableW(L"WINEHOMEDIR", nullptr, 0);
    if (size == 0) return "";
    std::wstring home(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"WINEHOMEDIR", home.data(), size);
    if (n == 0 || n >= size) return "";
    home.resize(n);
    std::string path;
    return tarvexfile::UnixPathUnderWine(home, path) ? path : "";
}

}  // namespace zyndrvx
