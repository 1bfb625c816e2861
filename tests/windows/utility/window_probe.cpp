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
//   bad-file FILE: the program was started on FILE, which cannot be opened: it shows
//     no frame, only "Cannot open FILE.", and ends once that is answered (the run
//     checks its status).
//   linux-screenshot LINUX.ppm OWN.ppm: the form as the screen shows it (saved to
//     OWN.ppm) against the Linux build's window in LINUX.ppm on the same bench: the
//     selectors' lamp pixels exact in both, every control of the form at the same
//     rows and columns in both; lists where the two differ.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Whether (x, y) of a W x H face lies in its border band, a lamp's corner (n) wide,
// and if so its nine-slice source in a lamp frame: the lamp's quarters in the
// corners, its middle row and column along the sides. The rest is the caption's.
bool InBorderBand(int x, int y, int W, int H, int n, int& lx, int& ly) {
    if (x >= n && x < W - n && y >= n && y < H - n) return false;
    lx = x < n ? x : x >= W - n ? x - (W - n) + n + 1 : n;
    ly = y < n ? y : y >= H - n ? y - (H - n) + n + 1 : n;
    return true;
}

// The look (0 disabled, 1 normal, 2 lit, 3 pressed, 4 hover) whose pixels the border
// band of `face` shows exactly, or -1.
int LookOf(const std::vector<Colorref>& face, int W, int H, const LampStrip& strip) {
    const int n = strip.n;
    for (int look = 0; look < kFrames; ++look) {
        bool same = true;
        for (int y = 0; y < H && same; ++y)
            for (int x = 0; x < W && same; ++x) {
                int lx = 0, ly = 0;
                if (!InBorderBand(x, y, W, H, n, lx, ly)) continue;
                same =
                    face[static_cast<size_t>(y * W + x)] == strip.At(lx, look * (2 * n + 1) + ly);
            }
        if (same) return look;
    }
    return -1;
}

// The selectors and their looks after the start-up on the demo bench.
const struct {
    int id, look;
} kSelectors[] = {{1034, 1}, {1035, 0}, {1036, 2}, {1037, 0}, {1038, 2}, {1039, 1}};

int Lamps(HWND frame) {
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) return 2;
    SetForegroundWindow(frame);
    Sleep(500);
    const LampStrip strip =
        RenderLampPixels(SelectorLampParams(DefaultLampParams(GetSysColor(COLOR_BTNFACE))));
    int failures = 0;
    for (const auto& s : kSelectors) {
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

// --- the panel against the Linux build's screenshot --------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<Colorref> pixels;  // row by row

    Colorref At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// A binary PPM (P6, 8 bits a channel), as the Linux build writes it for a .ppm name.
bool ReadPpm(const wchar_t* path, Image& image) {
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) return false;
    int maximum = 0;
    const bool header =
        std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &maximum) == 3 &&
        std::fgetc(file) != EOF && maximum == 255 && image.width > 0 && image.height > 0 &&
        image.width <= 4096 && image.height <= 4096;
    std::vector<unsigned char> rgb(header ? static_cast<size_t>(image.width * image.height * 3)
                                          : 0);
    const bool read = header && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
    std::fclose(file);
    if (!read) return false;
    image.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = Rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}

bool WritePpm(const wchar_t* path, const Image& image) {
    FILE* file = _wfopen(path, L"wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (Colorref c : image.pixels) {
        const unsigned char rgb[3] = {Red(c), Green(c), Blue(c)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

// Where a control of the form lies in an image whose form starts at (dx, dy).
RECT Placed(const DialogControlData& c, int dx, int dy) {
    RECT rc = Expected(c);
    OffsetRect(&rc, dx, dy);
    return rc;
}

// The border bands of the six selectors in `image`, the form at (dx, dy): the number
// of pixels that differ from the lamp strip in the look each selector shows, among
// the pixels that do not depend on the button face colour (`fixed`).
int LampDifferences(const Image& image, int dx, int dy, const LampStrip& strip,
                    const std::vector<bool>& fixed) {
    const DialogTemplateData& form = res::PanelFormData();
    const int n = strip.n;
    int differences = 0;
    for (const auto& s : kSelectors)
        for (const DialogControlData& c : form.controls) {
            if (c.id != s.id) continue;
            const RECT rc = Placed(c, dx, dy);
            const int W = rc.right - rc.left, H = rc.bottom - rc.top;
            if (rc.left < 0 || rc.top < 0 || rc.right > image.width || rc.bottom > image.height)
                return -1;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    int lx = 0, ly = 0;
                    if (!InBorderBand(x, y, W, H, n, lx, ly)) continue;
                    const int row = s.look * (2 * n + 1) + ly;
                    if (fixed[static_cast<size_t>(row * strip.width() + lx)] &&
                        image.At(rc.left + x, rc.top + y) != strip.At(lx, row))
                        ++differences;
                }
        }
    return differences;
}

bool IsFramed(ControlKind kind) {
    return kind == ControlKind::GroupBox || kind == ControlKind::EtchedFrame ||
           kind == ControlKind::Edit || kind == ControlKind::ListBox ||
           kind == ControlKind::PushButton;
}

bool IsText(ControlKind kind) {
    return kind == ControlKind::Text || kind == ControlKind::CentredText ||
           kind == ControlKind::RightText;
}

// Whether a line of `length` pixels from (x0, y0) in steps of (dx, dy) is one colour
// throughout, other than the form's background.
bool IsLine(const Image& image, Colorref background, int x0, int y0, int dx, int dy, int length) {
    const Colorref first = image.At(x0, y0);
    if (first == background) return false;
    for (int i = 1; i < length; ++i)
        if (image.At(x0 + i * dx, y0 + i * dy) != first) return false;
    return true;
}

// Where a control shows itself in an image, as positions in the form that do not
// depend on the font engine or the theme's colours: a framed control's outermost
// line on each side (its middle part: a group box's sides below its caption, its top
// past the caption's end), a check box's or radio button's indicator's top left
// corner, a text's first and last row of ink and its anchor column (left, centre or
// right as it is aligned). `tolerance`: how far each may differ between the builds: a
// pixel for the ink's top and its anchor, which the two font engines place each their
// own way (round letters reach a row higher in one); the baseline is exact.
struct Mark {
    const char* what;
    int at;
    int tolerance;
};

std::vector<Mark> MarksOf(const Image& image, Colorref background, const RECT& rc,
                          const DialogControlData& c) {
    std::vector<Mark> marks;
    const auto ink = [&](int x, int y) { return image.At(x, y) != background; };
    if (IsFramed(c.kind)) {
        const bool box = c.kind == ControlKind::GroupBox;
        const int top = rc.top + (box ? 16 : 6), bottom = rc.bottom - 6;
        const int left = box ? rc.right - 12 : rc.left + 6,
                  right = box ? rc.right - 4 : rc.right - 6;
        const int reach = box ? 12 : 4;
        const auto first = [&](int from, int step, int limit, auto is) {
            for (int o = -2; o <= limit; ++o)
                if (is(from + step * o)) return from + step * o;
            return -1;
        };
        marks.push_back(
            {"left line",
             first(rc.left, 1, 4,
                   [&](int x) { return IsLine(image, background, x, top, 0, 1, bottom - top); }),
             0});
        marks.push_back(
            {"right line",
             first(rc.right - 1, -1, 4,
                   [&](int x) { return IsLine(image, background, x, top, 0, 1, bottom - top); }),
             0});
        marks.push_back(
            {"top line",
             first(rc.top, 1, reach,
                   [&](int y) { return IsLine(image, background, left, y, 1, 0, right - left); }),
             0});
        marks.push_back({"bottom line",
                         first(rc.bottom - 1, -1, 4,
                               [&](int y) {
                                   return IsLine(image, background, rc.left + 6, y, 1, 0,
                                                 rc.right - rc.left - 12);
                               }),
                         0});
    } else if (c.kind == ControlKind::Radio || c.kind == ControlKind::CheckBox || IsText(c.kind)) {
        // The columns and rows with ink; for an indicator, those of its first run of
        // columns.
        int x0 = -1, x1 = -1, y0 = -1, y1 = -1;
        for (int x = rc.left; x < rc.right; ++x) {
            bool any = false;
            for (int y = rc.top; y < rc.bottom && !any; ++y) any = ink(x, y);
            if (any && x0 < 0) x0 = x;
            if (any) x1 = x;
            if (!any && x0 >= 0 && !IsText(c.kind)) break;
        }
        for (int y = rc.top; x0 >= 0 && y < rc.bottom; ++y)
            for (int x = x0; x <= x1; ++x)
                if (ink(x, y)) {
                    if (y0 < 0) y0 = y;
                    y1 = y;
                }
        if (IsText(c.kind)) {
            const int anchor = c.kind == ControlKind::Text        ? x0
                               : c.kind == ControlKind::RightText ? x1
                                                                  : (x0 + x1) / 2;
            marks.push_back({"ink's top row", y0, 1});
            marks.push_back({"ink's bottom row", y1, 0});
            marks.push_back({"ink's anchor column", anchor, 1});
        } else {
            marks.push_back({"indicator's left column", x0, 0});
            marks.push_back({"indicator's top row", y0, 0});
        }
    }
    return marks;
}

// A pixel's class: 0 the background, 1 dark (text's ink), 2 light.
int Tone(Colorref c, Colorref background) {
    if (c == background) return 0;
    return Red(c) * 299 + Green(c) * 587 + Blue(c) * 114 < 128000 ? 1 : 2;
}

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Icon:
            return "icon";
        case ControlKind::Text:
            return "text";
        case ControlKind::CentredText:
            return "centred text";
        case ControlKind::RightText:
            return "right text";
        case ControlKind::EtchedLine:
            return "etched line";
        case ControlKind::EtchedFrame:
            return "etched frame";
        case ControlKind::GroupBox:
            return "group box";
        case ControlKind::Radio:
            return "radio button";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::PushButton:
            return "push button";
        case ControlKind::LampButton:
            return "selector";
        case ControlKind::ListBox:
            return "list box";
    }
    return "control";
}

int CompareWithLinux(HWND frame, const wchar_t* linuxFile, const wchar_t* ownFile) {
    HWND form = WaitFor(L"#32770", nullptr, frame, 1000);
    if (form == nullptr) return 2;
    SetForegroundWindow(frame);
    Sleep(500);
    Image theirs, own;  // the Linux window, the form here
    if (!ReadPpm(linuxFile, theirs)) {
        std::printf("cannot read the Linux build's screenshot %ls\n", linuxFile);
        return 2;
    }
    own.pixels = ScreenPixels(form, own.width, own.height);
    if (!WritePpm(ownFile, own)) std::printf("cannot write %ls\n", ownFile);
    std::printf("form %d x %d; the Linux build's window %d x %d\n", own.width, own.height,
                theirs.width, theirs.height);
    // The lamp pixels that do not depend on the button face: the same whatever it is.
    const LampStrip strip = RenderLampPixels(SelectorLampParams(DefaultLampParams(0)));
    const LampStrip white = RenderLampPixels(SelectorLampParams(DefaultLampParams(0xFFFFFF)));
    std::vector<bool> fixed(strip.pixels.size());
    for (size_t i = 0; i < fixed.size(); ++i) fixed[i] = strip.pixels[i] == white.pixels[i];
    int failures = 0;
    const int ownLamps = LampDifferences(own, 0, 0, strip, fixed);
    std::printf("selectors in TARVEXU.exe's form: %d lamp pixels differ\n", ownLamps);
    if (ownLamps != 0) ++failures;
    // The Linux window holds the form below its menu bar: where its lamps are.
    int formX = -1, formY = -1, found = 0;
    for (int dy = 0; dy + own.height <= theirs.height; ++dy)
        for (int dx = 0; dx + own.width <= theirs.width; ++dx)
            if (LampDifferences(theirs, dx, dy, strip, fixed) == 0) {
                formX = dx;
                formY = dy;
                ++found;
            }
    std::printf("selectors in the Linux window: %s at %d, %d\n",
                found == 1 ? "the lamp pixels exact with the form" : "NOT FOUND", formX, formY);
    if (found != 1) return 1;
    const Colorref ownBack = own.At(1, 1), linuxBack = theirs.At(formX + 1, formY + 1);
    std::printf("background: TARVEXU.exe %06lx, Linux %06lx\n", static_cast<unsigned long>(ownBack),
                static_cast<unsigned long>(linuxBack));
    const DialogTemplateData& data = res::PanelFormData();
    // Each pixel that is of another class in each picture (the background, dark as ink,
    // or light) belongs to the smallest control that holds it: a line of a framed
    // control's, or else its text (a caption, a list's lines, an edit's digits), a
    // check box's indicator or the colour of a face.
    std::vector<RECT> rects;
    for (const DialogControlData& c : data.controls) rects.push_back(Expected(c));
    std::vector<RECT> lineBands(data.controls.size(), RECT{});
    struct Differences {
        int count = 0;
        RECT where{};
    };
    std::vector<Differences> inText(data.controls.size()), inLines(data.controls.size());
    for (size_t i = 0; i < data.controls.size(); ++i) {
        const DialogControlData& c = data.controls[i];
        const RECT& rc = rects[i];
        const std::vector<Mark> ownMarks = MarksOf(own, ownBack, rc, c);
        const std::vector<Mark> linuxMarks = MarksOf(theirs, linuxBack, Placed(c, formX, formY), c);
        std::printf("%2zu %-12s %5d %-30.30s %3ld %3ld %3ld x %3ld:", i + 1, KindName(c.kind), c.id,
                    ("\"" + c.text + "\"").c_str(), rc.left, rc.top, rc.right - rc.left,
                    rc.bottom - rc.top);
        if (c.kind == ControlKind::LampButton) std::printf(" lamp pixels exact");
        for (size_t m = 0; m < ownMarks.size(); ++m) {
            const int linuxAt = linuxMarks[m].at < 0                     ? -1
                                : IsFramed(c.kind) && (m == 0 || m == 1) ? linuxMarks[m].at - formX
                                : IsFramed(c.kind)                       ? linuxMarks[m].at - formY
                                : std::strstr(ownMarks[m].what, "row")   ? linuxMarks[m].at - formY
                                                                         : linuxMarks[m].at - formX;
            const bool same = ownMarks[m].at >= 0 && linuxAt >= 0 &&
                              std::abs(ownMarks[m].at - linuxAt) <= ownMarks[m].tolerance;
            std::printf("%s %s %d", m == 0 ? "" : ",", ownMarks[m].what, ownMarks[m].at);
            if (!same) {
                std::printf(" DIFFERS: Linux %d", linuxAt);
                ++failures;
            } else if (linuxAt != ownMarks[m].at) {
                std::printf(" (Linux %d)", linuxAt);
            }
        }
        std::printf("\n");
        if (IsFramed(c.kind) && ownMarks.size() == 4)
            lineBands[i] = {ownMarks[0].at, ownMarks[2].at, ownMarks[1].at, ownMarks[3].at};
    }
    for (int y = 0; y < own.height; ++y)
        for (int x = 0; x < own.width; ++x) {
            if (Tone(own.At(x, y), ownBack) == Tone(theirs.At(x + formX, y + formY), linuxBack))
                continue;
            size_t owner = data.controls.size();
            long area = 0;
            for (size_t i = 0; i < rects.size(); ++i) {
                const RECT& r = rects[i];
                const long a = (r.right - r.left) * (r.bottom - r.top);
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                    (owner == rects.size() || a < area)) {
                    owner = i;
                    area = a;
                }
            }
            if (owner == rects.size()) {
                std::printf("pixel %d, %d differs outside every control\n", x, y);
                ++failures;
                continue;
            }
            const RECT& band = lineBands[owner];
            const bool line = IsFramed(data.controls[owner].kind) &&
                              (std::abs(x - band.left) <= 2 || std::abs(x - band.right) <= 2 ||
                               std::abs(y - band.top) <= 2 || std::abs(y - band.bottom) <= 2);
            Differences& d = line ? inLines[owner] : inText[owner];
            if (d.count++ == 0) d.where = {x, y, x + 1, y + 1};
            d.where = {std::min(d.where.left, static_cast<LONG>(x)),
                       std::min(d.where.top, static_cast<LONG>(y)),
                       std::max(d.where.right, static_cast<LONG>(x + 1)),
                       std::max(d.where.bottom, static_cast<LONG>(y + 1))};
        }
    std::printf(
        "where the pictures differ (font engines, and the theme's lines and indicators):\n");
    for (size_t i = 0; i < data.controls.size(); ++i) {
        const DialogControlData& c = data.controls[i];
        const struct {
            const char* what;
            const Differences& d;
        } parts[] = {
            {c.kind == ControlKind::CheckBox || c.kind == ControlKind::Radio ? "indicator and text"
             : c.kind == ControlKind::PushButton                             ? "text and face"
             : c.kind == ControlKind::LampButton                             ? "caption and face"
                                                                             : "text",
             inText[i]},
            {"line style", inLines[i]}};
        for (const auto& part : parts)
            if (part.d.count > 0)
                std::printf("  %-12s %5d %-30.30s %-18s %4d pixels in %ld..%ld x %ld..%ld\n",
                            KindName(c.kind), c.id, ("\"" + c.text + "\"").c_str(), part.what,
                            part.d.count, part.d.where.left, part.d.where.right - 1,
                            part.d.where.top, part.d.where.bottom - 1);
    }
    std::printf("%s\n",
                failures == 0 ? "the same controls at the same places" : "the controls DIFFER");
    return failures == 0 ? 0 : 1;
}

// A start on a file that cannot be opened: its message box, owned by no frame, then
// the end. No frame of the program may have shown by then.
int BadFile(const wchar_t* file) {
    const std::string_view title = res::StringText(res::AFX_IDS_APP_TITLE);  // plain ASCII
    HWND box = WaitFor(L"#32770", std::wstring(title.begin(), title.end()).c_str(), nullptr, 30000);
    if (box == nullptr) {
        std::printf("no message box appeared\n");
        return 1;
    }
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    const std::wstring expected = std::wstring(L"Cannot open ") + file + L".";
    int failures = 0;
    if (expected != text) {
        std::printf("the box says \"%ls\", not \"%ls\"\n", text, expected.c_str());
        ++failures;
    }
    if (HWND frame = FindWindowW(L"TARVEXU.MainFrame", nullptr);
        frame != nullptr && IsWindowVisible(frame)) {
        std::printf("a frame shows beside the message box\n");
        ++failures;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    std::printf("%s\n", failures == 0 ? "the start on a file that cannot be opened says so" : "");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"bad-file") return BadFile(argv[2]);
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
    else if (mode == L"linux-screenshot" && argc == 4)
        status = CompareWithLinux(frame, argv[2], argv[3]);
    else
        std::printf(
            "usage: tarvexu_window_probe rects | second-start | about-keys | lamps | operations | "
            "status | placement | bad-file FILE | linux-screenshot LINUX.ppm OWN.ppm\n");
    PostMessageW(frame, WM_CLOSE, 0, 0);
    return status;
}
