// SPDX-License-Identifier: MIT
// TARVEXU.exe: the bench utility on the Windows API.
#include <windows.h>

#include <commctrl.h>

#include "main_frame_windows.h"
#include "settings_windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (BringForward(ReadClassName())) return 0;

    CMainFrame frame;
    if (!frame.Create(instance)) return 1;
    frame.ActivateFrame(show);
    WriteClassName(CMainFrame::ClassName());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (frame.TranslateKeys(message)) continue;
        if (IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
