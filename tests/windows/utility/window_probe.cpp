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
//   operations: clicks and keys through the real window on the demo bench, each with
//     the message list's last line, the controls it changes and the register
//     accesses the bench's trace (tarvex.exe sim trace, beside the probe) gains.
//   status: the first status pane says "Ready", is empty while the File menu is open
//     and says "Ready" again after; the CAP and NUM panes show their text while the
//     lock is on, and none while it is off.
//   placement: the frame is centred on the screen, the size fitted to the form, or
//     414 x 527 on a screen 767 pixels tall or less.
//   lamps: the six selectors' faces as the screen shows them, the border band a lamp's
//     corner wide pixel for pixel against the lamp strip of the form's style: each
//     shows the look of its state after the start-up on the demo bench (cards 0 and
//     2 present, card 2 and connector 1 selected).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <sstream>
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
    const LampStrip strip =
        RenderLampPixels(SelectorLampParams(DefaultLampParams(GetSysColor(COLOR_BTNFACE))));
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

// --- operations through the real window -------------------------------------------

struct Access {
    int card;
    std::string kind;  // "load" or "store"
    unsigned offset;
    int value;  // -1: any
};

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Every access in the bench's trace, oldest first, as tarvex.exe prints them.
std::vector<Access> Trace() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    std::vector<Access> accesses;
    if (!CreatePipe(&read, &write, &inherit, 0)) return accesses;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command = L"\"" + Beside(L"tarvex.exe") + L"\" sim trace";
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &si, &pi);
    CloseHandle(write);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(read);
    if (!started) return accesses;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        unsigned long long number = 0, time = 0;
        Access a{};
        std::string offset, value;
        if (fields >> number >> time >> a.card >> a.kind >> offset >> value)
            accesses.push_back({a.card, a.kind,
                                static_cast<unsigned>(std::stoul(offset, nullptr, 16)),
                                static_cast<int>(std::stoul(value, nullptr, 16))});
    }
    return accesses;
}

void Click(HWND control, bool twice = false) {
    RECT rc{};
    GetWindowRect(control, &rc);
    SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Sleep(50);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(30);
    }
}

void Type(const wchar_t* keys) {
    for (const wchar_t* k = keys; *k != 0; ++k) {
        Key(static_cast<WORD>(*k), false);
        Key(static_cast<WORD>(*k), true);
    }
}

std::wstring TextOf(HWND control) {
    wchar_t text[256] = {};
    SendMessageW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<std::wstring> LogLines(HWND list) {
    std::vector<std::wstring> lines;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        wchar_t line[256] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    return lines;
}

std::wstring CheckedBits(HWND form) {
    std::wstring bits;
    for (int bit = 7; bit >= 0; --bit)
        bits += SendMessageW(GetDlgItem(form, 1002 + bit), BM_GETCHECK, 0, 0) == BST_CHECKED ? L'1'
                                                                                             : L'0';
    return bits;
}

int Operations(HWND frame) {
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) return 2;
    SetForegroundWindow(frame);
    Sleep(300);
    const auto item = [form](int id) { return GetDlgItem(form, id); };
    HWND list = item(1021);
    const struct Step {
        const char* what;
        void (*act)(HWND form);
        const wchar_t* lastLine;       // the message list's last line after it; nullptr: empty
        std::vector<Access> accesses;  // what the trace gains, in order
        int field;                     // a control whose text is then `text`
        const wchar_t* text;
        const wchar_t* bits;  // D7..D0 checked after it, or nullptr
    } steps[] = {
        {"type 5A into the write field (as keys: \"5a\") and press Write",
         [](HWND f) {
             Click(GetDlgItem(f, 1010));
             Type(L"\x23\x08\x08");  // End, two backspaces
             Type(L"5A");
             Click(GetDlgItem(f, 1016));
         },
         L"[ Port 1 ]-[ 1PA ] - output data  0x5A",
         {{2, "store", 0x000, 0x5A}},
         1010,
         L"5a",
         L"01011010"},
        {"click bit box D0",
         [](HWND f) { Click(GetDlgItem(f, 1002)); },
         L"[ Port 1 ]-[ 1PA ] - output data  0x5B",
         {{2, "store", 0x000, 0x5B}},
         1010,
         L"5B",
         L"01011011"},
        {"click Port B, then Write",
         [](HWND f) {
             Click(GetDlgItem(f, 1012));
             Click(GetDlgItem(f, 1016));
         },
         L"[ Port 1 ]-[ 1PB ] - output data  0x5B",
         {{2, "store", 0x004, 0x5B}},
         1010,
         L"5B",
         L"01011011"},
        {"click the J8 selector: its mode as the card has it, input",
         [](HWND f) { Click(GetDlgItem(f, 1039)); },
         L"[ Port 2 ]- Set IO mode to input mode.",
         {{2, "store", 0x018, 0xF0}},
         1022,
         L"Digital IO Port 2 ( J8 )",
         L"00000000"},
        {"click Output",
         [](HWND f) { Click(GetDlgItem(f, 1000)); },
         L"[ Port 2 ]- Set IO mode to output mode.",
         {{2, "store", 0x018, 0x00}},
         1022,
         L"Digital IO Port 2 ( J8 )",
         nullptr},
        {"click Input",
         [](HWND f) { Click(GetDlgItem(f, 1001)); },
         L"[ Port 2 ]- Set IO mode to input mode.",
         {{2, "store", 0x018, 0xF0}},
         1022,
         L"Digital IO Port 2 ( J8 )",
         L"00000000"},
        {"click Port A, then Read: J6 port A through the loopback cable",
         [](HWND f) {
             Click(GetDlgItem(f, 1011));
             Click(GetDlgItem(f, 1015));
         },
         L"[ Port 2 ]-[ 2PA ] - input data  0x5B",
         {{2, "load", 0x00C, 0x5B}},
         1014,
         L"5B",
         nullptr},
        {"click card 0's selector",
         [](HWND f) { Click(GetDlgItem(f, 1034)); },
         L"[ Port 1 ]- Set IO mode to output mode.",
         {{0, "load", 0x018, -1}, {0, "store", 0x018, 0x70}},
         1022,
         L"Digital IO Port 1 ( J6 )",
         L"00000000"},
        {"double-click the message list",
         [](HWND f) { Click(GetDlgItem(f, 1021), true); },
         nullptr,
         {},
         1010,
         L"00",
         nullptr},
    };
    int failures = 0;
    size_t seen = Trace().size();
    for (const Step& step : steps) {
        step.act(form);
        const DWORD start = GetTickCount();
        std::vector<std::wstring> lines = LogLines(list);
        const auto done = [&] {
            return step.lastLine == nullptr ? lines.empty()
                                            : !lines.empty() && lines.back() == step.lastLine;
        };
        while (!done() && GetTickCount() - start < 3000) {
            Sleep(30);
            lines = LogLines(list);
        }
        const std::vector<Access> trace = Trace();
        std::vector<Access> gained(
            trace.begin() + static_cast<long>(seen < trace.size() ? seen : trace.size()),
            trace.end());
        seen = trace.size();
        std::vector<std::string> problems;
        if (!done())
            problems.push_back(
                "last line \"" +
                std::string(lines.empty() ? ""
                                          : std::string(lines.back().begin(), lines.back().end())) +
                "\"");
        // The wanted accesses, in order, among those gained.
        size_t next = 0;
        for (const Access& a : gained)
            if (next < step.accesses.size()) {
                const Access& w = step.accesses[next];
                if (a.card == w.card && a.kind == w.kind && a.offset == w.offset &&
                    (w.value < 0 || a.value == w.value))
                    ++next;
            }
        if (next != step.accesses.size()) problems.push_back("trace");
        if (TextOf(item(step.field)) != step.text)
            problems.push_back("text of " + std::to_string(step.field));
        if (step.bits != nullptr && CheckedBits(form) != step.bits) problems.push_back("bit boxes");
        std::printf("%-62s %zu accesses%s", step.what, gained.size(),
                    problems.empty() ? ": as wanted\n" : ": DIFFERS in");
        for (const std::string& p : problems) std::printf(" %s", p.c_str());
        if (!problems.empty()) std::printf("\n");
        for (const Access& a : gained)
            std::printf("    card %d %s 0x%03x 0x%02x\n", a.card, a.kind.c_str(), a.offset,
                        a.value);
        if (!problems.empty()) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// --- the status bar and the placement ----------------------------------------------

// The text length of pane `pane` (its text itself cannot cross processes; the first
// pane's can, as the window's text).
LRESULT PaneLength(HWND status, int pane) {
    return LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0));
}

bool WaitUntil(bool (*condition)(HWND), HWND window) {
    const DWORD start = GetTickCount();
    while (!condition(window) && GetTickCount() - start < 3000) Sleep(20);
    return condition(window);
}

int Status(HWND frame) {
    HWND status = FindWindowExW(frame, nullptr, L"msctls_statusbar32", nullptr);
    if (status == nullptr) return 2;
    SetForegroundWindow(frame);
    Sleep(300);
    int failures = 0;
    const auto check = [&failures](const char* what, bool ok) {
        std::printf("%-58s %s\n", what, ok ? "yes" : "NO");
        if (!ok) ++failures;
    };
    check("the first pane says \"Ready\"", TextOf(status) == L"Ready");
    Key(VK_MENU, false);
    Key('F', false);
    Key('F', true);
    Key(VK_MENU, true);
    check("it is empty while the File menu is open",
          WaitUntil([](HWND s) { return TextOf(s).empty(); }, status));
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    check("it says \"Ready\" once the menu is closed",
          WaitUntil([](HWND s) { return TextOf(s) == L"Ready"; }, status));
    const struct {
        const char* on;
        const char* off;
        WORD vk;
        int pane;
    } locks[] = {{"CAP shows while Caps Lock is on", "and goes when it is off", VK_CAPITAL, 1},
                 {"NUM shows while Num Lock is on", "and goes when it is off", VK_NUMLOCK, 2}};
    for (const auto& lock : locks) {
        // Toggled from its state now, to on, then back.
        if ((GetKeyState(lock.vk) & 1) != 0) {
            Key(lock.vk, false);
            Key(lock.vk, true);
        }
        Sleep(400);
        Key(lock.vk, false);
        Key(lock.vk, true);
        const DWORD start = GetTickCount();
        while (PaneLength(status, lock.pane) != 3 && GetTickCount() - start < 3000) Sleep(20);
        check(lock.on, PaneLength(status, lock.pane) == 3);
        Key(lock.vk, false);
        Key(lock.vk, true);
        const DWORD again = GetTickCount();
        while (PaneLength(status, lock.pane) != 0 && GetTickCount() - again < 3000) Sleep(20);
        check(lock.off, PaneLength(status, lock.pane) == 0);
    }
    return failures == 0 ? 0 : 1;
}

int Placement(HWND frame) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &client);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    std::printf("screen %d x %d, frame %d x %d at %ld, %ld, client %ld x %ld\n", sw, sh, width,
                height, outer.left, outer.top, client.right, client.bottom);
    int failures = 0;
    if (sh <= 767) {
        if (width != 414 || height != 527) ++failures;
    } else {
        HWND form = FindWindowExW(frame, nullptr, L"#32770", nullptr);
        RECT fitted{};
        GetWindowRect(form, &fitted);
        if (client.right != fitted.right - fitted.left) ++failures;
    }
    if (outer.left != (sw - width) / 2 || outer.top != (sh - height) / 2) ++failures;
    const LONG style = GetWindowLongW(frame, GWL_STYLE);
    if ((style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) != 0 || (style & WS_MINIMIZEBOX) == 0)
        ++failures;
    std::printf("%s\n", failures == 0 ? "centred, sized and fixed as wanted" : "DIFFERS");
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
    else if (mode == L"operations")
        status = Operations(frame);
    else if (mode == L"status")
        status = Status(frame);
    else if (mode == L"placement")
        status = Placement(frame);
    else
        std::printf(
            "usage: tarvexu_window_probe rects | second-start | about-keys | lamps | operations | "
            "status | placement\n");
    PostMessageW(frame, WM_CLOSE, 0, 0);
    return status;
}
