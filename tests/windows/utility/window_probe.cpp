// SPDX-License-Identifier: MIT
// Reads and drives the running TARVEXU.exe from outside, as another program would,
// and closes it at the end. Exits 0 when all is as it should be, 1 when not, 2 when
// the program's windows do not appear. Modes:
//   rects: the pixel rectangle of every control of the form (template 101) and of the
//     About box (template 100), each against its template's rectangle turned into
//     pixels with the base units the Qt build's dialog font has, 6 x 13 (an icon
//     control: the icon's size); prints the table, marking each difference, and how
//     long the frame took to appear.
//   second-start: with the first instance minimised, a second start of the
//     TARVEXU.exe beside the probe ends at once and restores the first; the settings
//     hold the frame's class name after the first start.
//   about-keys: Alt+H and A open the About box from the Help menu, and Esc closes it.
//   lamps: the six selectors' faces as the screen shows them, the border band a lamp's
//     corner wide pixel for pixel against the lamp strip of the form's style: each
//     shows the look of its state after the start-up on the demo bench (cards 0 and
//     2 present, card 2 and connector 1 selected).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "lamp_render.h"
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

// An icon control takes the size of its icon at the template's place (SS_ICON
// without SS_CENTERIMAGE): 32 x 32 where the template's 21 x 20 units make 32 x 33.
// The Qt build keeps the template's rectangle and draws the icon at its top left, so
// the picture is the same.
RECT Expected(const DialogControlData& c) {
    const int x = MulDiv(c.x, kBaseX, 4), y = MulDiv(c.y, kBaseY, 8);
    if (c.kind == ControlKind::Icon)
        return {x, y, x + GetSystemMetrics(SM_CXICON), y + GetSystemMetrics(SM_CYICON)};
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

HWND FindAbout() {
    return WaitFor(L"#32770", L"About TARVEXU", nullptr, 5000);
}

int Rectangles(HWND frame) {
    int differences = 0;
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) {
        std::printf("the frame holds no form\n");
        return 2;
    }
    differences += CompareControls("form", form, res::PanelFormData());
    PostMessageW(frame, WM_COMMAND, res::ID_MENU_ABOUT, 0);
    HWND about = FindAbout();
    if (about == nullptr) {
        std::printf("no About box appeared\n");
        return 2;
    }
    differences += CompareControls("about", about, res::AboutBoxData());
    PostMessageW(about, WM_COMMAND, IDCANCEL, 0);
    std::printf("%d differences\n", differences);
    return differences == 0 ? 0 : 1;
}

int CountFrames() {
    int count = 0;
    for (HWND w = FindWindowW(L"TARVEXU.MainFrame", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"TARVEXU.MainFrame", nullptr))
        ++count;
    return count;
}

std::wstring StoredClassName() {
    wchar_t value[256] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Veltrane\\TARVEX_48IO\\Settings", L"Class Name",
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"(none)";
    return value;
}

int SecondStart(HWND frame) {
    int failures = 0;
    // Written once the start has succeeded, right after the frame shows.
    std::wstring stored = StoredClassName();
    for (const DWORD start = GetTickCount();
         stored != L"TARVEXU.MainFrame" && GetTickCount() - start < 3000;
         stored = StoredClassName())
        Sleep(20);
    std::printf("settings hold the class name \"%ls\"\n", stored.c_str());
    if (stored != L"TARVEXU.MainFrame") ++failures;
    SendMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!IsIconic(frame)) {
        std::printf("the frame did not minimise\n");
        ++failures;
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self);
    program.resize(program.find_last_of(L'\\') + 1);
    std::wstring command = L"\"" + program + L"TARVEXU.exe\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start the second instance\n");
        return 2;
    }
    const DWORD waited = WaitForSingleObject(pi.hProcess, 10000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::printf("second start: %s, exit code %lu\n", waited == WAIT_OBJECT_0 ? "ended" : "runs",
                code);
    if (waited != WAIT_OBJECT_0 || code != 0) ++failures;
    const DWORD start = GetTickCount();
    while (IsIconic(frame) && GetTickCount() - start < 3000) Sleep(20);
    std::printf("first instance %s, %d frame(s)\n",
                IsIconic(frame) ? "still minimised" : "restored", CountFrames());
    if (IsIconic(frame) || CountFrames() != 1) ++failures;
    return failures == 0 ? 0 : 1;
}

void Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

int AboutKeys(HWND frame) {
    SetForegroundWindow(frame);
    Sleep(300);
    Key(VK_MENU, false);
    Key('H', false);
    Key('H', true);
    Key(VK_MENU, true);
    Sleep(300);
    Key('A', false);
    Key('A', true);
    HWND about = FindAbout();
    std::printf("Alt+H, A: %s\n", about != nullptr ? "the About box opened" : "no About box");
    if (about == nullptr) return 1;
    Sleep(200);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    const DWORD start = GetTickCount();
    while (IsWindow(about) && GetTickCount() - start < 3000) Sleep(20);
    std::printf("Esc: %s\n", IsWindow(about) ? "the About box stays" : "the About box closed");
    return IsWindow(about) ? 1 : 0;
}

// The screen's pixels of `window`'s client area, as COLORREFs row by row.
std::vector<Colorref> ScreenPixels(HWND window, int& width, int& height) {
    RECT rc{};
    GetClientRect(window, &rc);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    std::vector<Colorref> pixels(static_cast<size_t>(width * height));
    const auto* bgr = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Rgb(static_cast<int>((bgr[i] >> 16) & 0xFF),
                        static_cast<int>((bgr[i] >> 8) & 0xFF), static_cast<int>(bgr[i] & 0xFF));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The look (0 disabled, 1 normal, 2 lit, 3 pressed, 4 hover) whose pixels the border
// band of `face` shows exactly, or -1.
int LookOf(const std::vector<Colorref>& face, int W, int H, const LampStrip& strip) {
    const int n = strip.n;
    for (int look = 0; look < kFrames; ++look) {
        bool same = true;
        for (int y = 0; y < H && same; ++y)
            for (int x = 0; x < W && same; ++x) {
                if (x >= n && x < W - n && y >= n && y < H - n) continue;  // the caption's
                // The nine-slice source of (x, y): the lamp's quarters in the corners, its
                // middle row and column along the sides.
                const int lx = x < n ? x : x >= W - n ? x - (W - n) + n + 1 : n;
                const int ly = y < n ? y : y >= H - n ? y - (H - n) + n + 1 : n;
                same =
                    face[static_cast<size_t>(y * W + x)] == strip.At(lx, look * (2 * n + 1) + ly);
            }
        if (same) return look;
    }
    return -1;
}

int Lamps(HWND frame) {
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) return 2;
    SetForegroundWindow(frame);
    Sleep(500);
    const LampStrip strip = RenderLampPixels(SelectorLampParams(GetSysColor(COLOR_BTNFACE)));
    const struct {
        int id, look;
    } selectors[] = {{1034, 1}, {1035, 0}, {1036, 2}, {1037, 0}, {1038, 2}, {1039, 1}};
    int failures = 0;
    for (const auto& s : selectors) {
        int W = 0, H = 0;
        const std::vector<Colorref> face = ScreenPixels(GetDlgItem(form, s.id), W, H);
        const int look = LookOf(face, W, H, strip);
        std::printf("lamp %d: %d x %d, shows look %d, wants %d\n", s.id, W, H, look, s.look);
        if (look != s.look || W < 2 * strip.n || H < 2 * strip.n) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const DWORD start = GetTickCount();
    HWND frame = WaitFor(L"TARVEXU.MainFrame", nullptr, nullptr, 30000);
    if (frame == nullptr) {
        std::printf("no TARVEXU frame appeared\n");
        return 2;
    }
    std::printf("frame shown after %lu ms\n", GetTickCount() - start);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    int status = 2;
    if (mode == L"rects")
        status = Rectangles(frame);
    else if (mode == L"second-start")
        status = SecondStart(frame);
    else if (mode == L"about-keys")
        status = AboutKeys(frame);
    else if (mode == L"lamps")
        status = Lamps(frame);
    else
        std::printf("usage: tarvexu_window_probe rects | second-start | about-keys | lamps\n");
    PostMessageW(frame, WM_CLOSE, 0, 0);
    return status;
}
