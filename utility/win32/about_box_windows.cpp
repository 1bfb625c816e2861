// SPDX-License-Identifier: MIT
#include "about_box_windows.h"

#include "dialog_template_windows.h"
#include "utility_resources.h"

namespace {

void CentreOver(HWND dialog, HWND owner) {
    RECT over{}, self{};
    GetWindowRect(owner, &over);
    GetWindowRect(dialog, &self);
    const int width = self.right - self.left, height = self.bottom - self.top;
    const int x = over.left + ((over.right - over.left) - width) / 2;
    const int y = over.top + ((over.bottom - over.top) - height) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// No buttons: Enter, Esc and the close box end it through IDOK and IDCANCEL.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CentreOver(dialog, GetWindow(dialog, GW_OWNER));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
                EndDialog(dialog, LOWORD(w));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunAboutBox(HWND owner) {
    const std::vector<DWORD> words = BuildDialogTemplate(
        res::AboutBoxData(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), AsTemplate(words), owner, &AboutProc, 0);
}
