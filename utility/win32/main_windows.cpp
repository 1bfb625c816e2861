// SPDX-License-Identifier: MIT
// TARVEXU.exe: the bench utility on the Windows API.
#include <windows.h>

#include <cstdlib>

#include "tarvex_app_windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    std::vector<std::wstring> arguments(__wargv, __wargv + __argc);
    CTARVEX_48IOApp app;
    if (!app.InitInstance(instance, arguments, show)) return app.ExitCode();
    return app.Run();
}
