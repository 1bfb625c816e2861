// SPDX-License-Identifier: MIT
#include "tarvex_48io_windows.h"

#include "dialog_template_windows.h"
#include "panel_controls.h"
#include "settings_windows.h"
#include "utility_resources.h"

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace

CTARVEX_48IO::CTARVEX_48IO()
    : m_style(SelectorLampParams(DefaultLampParams(GetSysColor(COLOR_BTNFACE)))),
      m_operations(*this) {}

bool CTARVEX_48IO::Create(HWND frame, int top) {
    const std::vector<DWORD> words = BuildDialogTemplate(res::PanelFormData(), WS_CHILD);
    m_hWnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), AsTemplate(words), frame,
                                        &DialogProc, reinterpret_cast<LPARAM>(this));
    if (m_hWnd == nullptr) return false;
    SetWindowPos(m_hWnd, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

SIZE CTARVEX_48IO::Size() const {
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

CCButton* CTARVEX_48IO::ButtonOf(int id) {
    return id >= IDC_CARD0 && id <= IDC_CONN2 ? &m_buttons[static_cast<size_t>(id - IDC_CARD0)]
                                              : nullptr;
}

void CTARVEX_48IO::SetupButtons() {
    for (int id = IDC_CARD0; id <= IDC_CONN2; ++id) {
        CCButton& b = *ButtonOf(id);
        b.m_bLatchOnClick = true;
        EnableWindow(b.Handle(), FALSE);
        b.SetStyle(&m_style);
    }
}

void CTARVEX_48IO::OnInitialUpdate() {
    SetupButtons();
    m_operations.StartUp();
}

void CTARVEX_48IO::SetEnabled(int id, bool enabled) {
    EnableWindow(Item(id), enabled);
}

void CTARVEX_48IO::SetChecked(int id, bool checked) {
    CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CTARVEX_48IO::IsChecked(int id) const {
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CTARVEX_48IO::SetText(int id, const std::string& text) {
    SetDlgItemTextW(m_hWnd, id, Wide(text).c_str());
}

std::string CTARVEX_48IO::Text(int id) const {
    HWND item = Item(id);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

void CTARVEX_48IO::SetFocus(int id) {
    SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

void CTARVEX_48IO::Light(int id, bool lit) {
    if (CCButton* button = ButtonOf(id)) button->SetLit(lit);
}

void CTARVEX_48IO::AppendLog(const std::string& line) {
    SendDlgItemMessageW(m_hWnd, IDC_LOG, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Wide(line).c_str()));
}

void CTARVEX_48IO::ClearLog() {
    SendDlgItemMessageW(m_hWnd, IDC_LOG, LB_RESETCONTENT, 0, 0);
}

void CTARVEX_48IO::ShowLastLogLine() {
    const LRESULT n = SendDlgItemMessageW(m_hWnd, IDC_LOG, LB_GETCOUNT, 0, 0);
    if (n <= 0) return;
    SendDlgItemMessageW(m_hWnd, IDC_LOG, LB_SETCURSEL, static_cast<WPARAM>(n - 1), 0);
    SendDlgItemMessageW(m_hWnd, IDC_LOG, LB_SETTOPINDEX, static_cast<WPARAM>(n - 1), 0);
}

void CTARVEX_48IO::ShowErrorBox(const std::string& text, const std::string& caption) {
    MessageBoxW(m_hWnd, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONERROR);
}

void CTARVEX_48IO::WaitAfterOpen() {
    Sleep(ReadStartUpWait());
}

void CTARVEX_48IO::OnCommand(int id, int code) {
    if (id == IDC_LOG) {
        if (code == LBN_DBLCLK) m_operations.OnLogDblClk();
        return;
    }
    if (code != BN_CLICKED) return;
    if (id >= IDC_CARD0 && id < IDC_CARD0 + 4)
        m_operations.OnCard(id - IDC_CARD0);
    else if (id >= IDC_BIT0 && id < IDC_BIT0 + 8)
        m_operations.OnBitBox();
    else if (id >= IDC_PORT_A && id <= IDC_PORT_C)
        m_operations.OnPort(static_cast<Port>(id - IDC_PORT_A));
    else if (id == IDC_CONN1)
        m_operations.OnConnector1();
    else if (id == IDC_CONN2)
        m_operations.OnConnector2();
    else if (id == IDC_OUTPUT)
        m_operations.OnOutputMode();
    else if (id == IDC_INPUT)
        m_operations.OnInputMode();
    else if (id == IDC_WRITE)
        m_operations.OnWrite();
    else if (id == IDC_READ)
        m_operations.OnRead();
}

INT_PTR CALLBACK CTARVEX_48IO::DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CTARVEX_48IO*>(l);
        SetWindowLongPtrW(dialog, DWLP_USER, l);
        self->m_hWnd = dialog;
        for (int id = IDC_CARD0; id <= IDC_CONN2; ++id)
            self->ButtonOf(id)->Attach(GetDlgItem(dialog, id));
        return FALSE;
    }
    auto* self = reinterpret_cast<CTARVEX_48IO*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) return FALSE;
    switch (message) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            CCButton* button = self->ButtonOf(static_cast<int>(item->CtlID));
            if (button == nullptr) return FALSE;
            button->DrawItem(*item);
            return TRUE;
        }
        case WM_COMMAND:
            self->OnCommand(LOWORD(w), HIWORD(w));
            return TRUE;
        case WM_DESTROY:
            self->m_operations.OnDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}
