// SPDX-License-Identifier: MIT
// Reads the running TARVEXU.exe's windows from outside, as another program would:
// the pixel rectangle of every control of the form (template 101) and of the About
// box (template 100), each against its template's rectangle turned into pixels with
// the base units the Qt build's dialog font has, 6 x 13. Prints the table and one
// line per difference; exits 1 when there is one. Also prints how long the frame
// took to appear after the probe started.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "utility_resources.h"

namespace {

constexpr int kBaseX = 6, kBaseY = 13;  // the Qt build's dialog font

HWND WaitFor(const wchar_t* windowClass, const wchar_t* title, HWND parent, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND found = parent == nullptr ? FindWindowW(windowClass, title)
                                       : FindWindowExW(parent, nullptr, windowClass, title);
        if (found != nullptr && (parent != nullptr || IsWindowVisible(found))) return found;
        if (GetTickCount() - start > ms) return nullptr;
        Sleep(20);
    }
}

RECT Expected(const DialogControlData& c) {
    const int x = MulDiv(c.x, kBaseX, 4), y = MulDiv(c.y, kBaseY, 8);
    return {x, y, x + MulDiv(c.width, kBaseX, 4), y + MulDiv(c.height, kBaseY, 8)};
}

// Compares the children of `dialog`, in creation order, with `data`; returns the
// number of differences.
int CompareControls(const char* name, HWND dialog, const DialogTemplateData& data) {
    RECT client{};
    GetClientRect(dialog, &client);
    int differences = 0;
    const int width = MulDiv(data.width, kBaseX, 4), height = MulDiv(data.height, kBaseY, 8);
    std::printf("%s: client %ld x %ld, template %d x %d\n", name, client.right, client.bottom,
                width, height);
    if (client.right != width || client.bottom != height) {
        std::printf("%s: DIFFERS client size\n", name);
        ++differences;
    }
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    if (children.size() != data.controls.size()) {
        std::printf("%s: DIFFERS %zu controls, template %zu\n", name, children.size(),
                    data.controls.size());
        return differences + 1;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        RECT rc{};
        GetWindowRect(children[i], &rc);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
        const DialogControlData& c = data.controls[i];
        const RECT want = Expected(c);
        const bool same = EqualRect(&rc, &want) != 0;
        std::printf("%s %2zu id %5d: %4ld %4ld %4ld %4ld  template %4ld %4ld %4ld %4ld%s\n", name,
                    i + 1, GetDlgCtrlID(children[i]), rc.left, rc.top, rc.right - rc.left,
                    rc.bottom - rc.top, want.left, want.top, want.right - want.left,
                    want.bottom - want.top, same ? "" : "  DIFFERS");
        if (!same || GetDlgCtrlID(children[i]) != c.id) ++differences;
    }
    return differences;
}

}  // namespace

int main() {
    const DWORD start = GetTickCount();
    HWND frame = WaitFor(L"TARVEXU.MainFrame", nullptr, nullptr, 30000);
    if (frame == nullptr) {
        std::printf("no TARVEXU frame appeared\n");
        return 2;
    }
    std::printf("frame shown after %lu ms\n", GetTickCount() - start);
    int differences = 0;
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) {
        std::printf("the frame holds no form\n");
        return 2;
    }
    differences += CompareControls("form", form, res::PanelFormData());

    PostMessageW(frame, WM_COMMAND, res::ID_MENU_ABOUT, 0);
    HWND about = WaitFor(L"#32770", L"About TARVEXU", nullptr, 5000);
    if (about == nullptr) {
        std::printf("no About box appeared\n");
        return 2;
    }
    differences += CompareControls("about", about, res::AboutBoxData());
    PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    std::printf("%d differences\n", differences);
    return differences == 0 ? 0 : 1;
}
