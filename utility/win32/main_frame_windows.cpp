// SPDX-License-Identifier: MIT
#include "main_frame_windows.h"

#include <commctrl.h>

#include "dialog_template_windows.h"
#include "utility_resources.h"

namespace {

constexpr UINT kToolBarId = 59392;    // AFX_IDW_TOOLBAR
constexpr UINT kStatusBarId = 59393;  // AFX_IDW_STATUS_BAR
constexpr int kToolBarHeight = 6;     // a band without buttons
constexpr int kFirstPaneWidth = 395;
constexpr UINT_PTR kIndicatorTimer = 1;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Menu 310 from its data; the items with no handler are disabled when their pop-up
// opens (the frame's WM_INITMENUPOPUP).
HMENU BuildMenu() {
    HMENU bar = CreateMenu();
    for (const res::MenuItem& top : res::MainMenu()) {
        const std::wstring text = Wide(top.text);
        if (top.items.empty()) {
            AppendMenuW(bar, MF_STRING, static_cast<UINT_PTR>(top.command), text.c_str());
            continue;
        }
        HMENU popup = CreatePopupMenu();
        for (const res::MenuItem& item : top.items) {
            if (item.text.empty())
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.command),
                            Wide(item.text).c_str());
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
    }
    return bar;
}

HACCEL BuildAccelerators() {
    std::vector<ACCEL> table;
    for (const res::Accelerator& a : res::Accelerators())
        table.push_back({static_cast<BYTE>(FVIRTKEY | a.modifiers), static_cast<WORD>(a.key),
                         static_cast<WORD>(a.command)});
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

// The prompt string of a system-menu command: 61184 and on, one per SC_ step.
int PromptOfSystemCommand(UINT command) {
    return 61184 + static_cast<int>((command - SC_SIZE) >> 4);
}

}  // namespace

const wchar_t* CMainFrame::ClassName() {
    return L"TARVEXU.MainFrame";
}

CMainFrame::~CMainFrame() {
    if (m_accelerators != nullptr) DestroyAcceleratorTable(m_accelerators);
}

bool CMainFrame::Create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = ClassName();
    if (RegisterClassExW(&wc) == 0) return false;
    m_accelerators = BuildAccelerators();
    const std::wstring title = Wide(res::TemplateField(0));
    m_hWnd =
        CreateWindowExW(0, ClassName(), title.c_str(), kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, BuildMenu(), instance, this);
    return m_hWnd != nullptr && m_accelerators != nullptr;
}

bool CMainFrame::OnCreate() {
    m_wndToolBar = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, L"",
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
        0, 0, kToolBarHeight, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kToolBarId)),
        GetModuleHandleW(nullptr), nullptr);
    m_wndStatusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kStatusBarId)),
                        GetModuleHandleW(nullptr), nullptr);
    if (m_wndToolBar == nullptr || m_wndStatusBar == nullptr) return false;
    // "Ready" in a bordered 395-pixel first pane, then CAP and NUM, each as wide as its
    // text.
    HDC dc = GetDC(m_wndStatusBar);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_wndStatusBar, WM_GETFONT, 0, 0)));
    int edges[3] = {kFirstPaneWidth, 0, 0};
    int i = 1;
    for (int id : {res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM}) {
        const std::wstring text = Wide(res::StringText(id));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        edges[i] = edges[i - 1] + size.cx + 8;
        ++i;
    }
    SelectObject(dc, old);
    ReleaseDC(m_wndStatusBar, dc);
    if (SendMessageW(m_wndStatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)) == 0)
        return false;
    SetMessagePane(res::AFX_IDS_IDLEMESSAGE);
    if (!m_view.Create(m_hWnd, kToolBarHeight)) return false;
    SetTimer(m_hWnd, kIndicatorTimer, 250, nullptr);
    UpdateIndicators();
    return true;
}

void CMainFrame::SetMessagePane(int stringId) {
    const std::wstring text = stringId == 0 ? std::wstring() : Wide(res::StringText(stringId));
    SendMessageW(m_wndStatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The indicators show their text while the lock is on.
void CMainFrame::UpdateIndicators() {
    const struct {
        int pane, vk, id;
    } locks[] = {{1, VK_CAPITAL, res::ID_INDICATOR_CAPS}, {2, VK_NUMLOCK, res::ID_INDICATOR_NUM}};
    for (const auto& lock : locks) {
        const bool on = (GetKeyState(lock.vk) & 1) != 0;
        const std::wstring text = on ? Wide(res::StringText(lock.id)) : std::wstring();
        wchar_t now[16] = {};
        SendMessageW(m_wndStatusBar, SB_GETTEXTW, static_cast<WPARAM>(lock.pane),
                     reinterpret_cast<LPARAM>(now));
        if (text != now)
            SendMessageW(m_wndStatusBar, SB_SETTEXTW, static_cast<WPARAM>(lock.pane),
                         reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void CMainFrame::ActivateFrame(int show) {
    // The client area holds the toolbar band, the form and the status bar.
    const SIZE form = m_view.Size();
    RECT status{};
    GetWindowRect(m_wndStatusBar, &status);
    RECT outer = {0, 0, form.cx, kToolBarHeight + form.cy + (status.bottom - status.top)};
    AdjustWindowRectEx(&outer, kFrameStyle, TRUE, 0);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsHeight <= 767) {
        width = 414;
        height = 527;
    }
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(m_hWnd, left, top, width, height, TRUE);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    MoveWindow(m_wndToolBar, 0, 0, client.right, kToolBarHeight, TRUE);
    SendMessageW(m_wndStatusBar, WM_SIZE, 0, 0);
    ShowWindow(m_hWnd, show);
    UpdateWindow(m_hWnd);
}

bool CMainFrame::TranslateKeys(MSG& message) {
    return TranslateAcceleratorW(m_hWnd, m_accelerators, &message) != 0;
}

void CMainFrame::SetHandler(int command, std::function<void()> handler) {
    m_handlers[command] = std::move(handler);
}

void CMainFrame::OnCommand(int command) {
    const auto it = m_handlers.find(command);
    if (it != m_handlers.end()) it->second();
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(w));
            return 0;
        case WM_INITMENUPOPUP: {
            const auto menu = reinterpret_cast<HMENU>(w);
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                const UINT id = GetMenuItemID(menu, i);
                if (id != 0 && id != static_cast<UINT>(-1) && id < 0xF000)
                    EnableMenuItem(menu, id,
                                   static_cast<UINT>(
                                       MF_BYCOMMAND |
                                       (Handles(static_cast<int>(id)) ? MF_ENABLED : MF_GRAYED)));
            }
            return 0;
        }
        case WM_MENUSELECT: {
            // The items of menu 310 have no prompt: the pane is empty while a menu is
            // open, except for the system menu's prompts.
            const UINT item = LOWORD(w);
            const UINT flags = HIWORD(w);
            const bool system = (flags & MF_SYSMENU) != 0 && (flags & MF_POPUP) == 0;
            SetMessagePane(system && item >= SC_SIZE ? PromptOfSystemCommand(item) : 0);
            return 0;
        }
        case WM_EXITMENULOOP:
            SetMessagePane(res::AFX_IDS_IDLEMESSAGE);
            return 0;
        case WM_TIMER:
            if (w == kIndicatorTimer) UpdateIndicators();
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            UpdateIndicators();
            break;
        case WM_DESTROY:
            KillTimer(m_hWnd, kIndicatorTimer);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, message, w, l);
}

LRESULT CALLBACK CMainFrame::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CMainFrame*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_hWnd = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    if (message == WM_CREATE) return self->OnCreate() ? 0 : -1;
    return self->OnMessage(message, w, l);
}
