// SPDX-License-Identifier: MIT
#include "panel_view_windows.h"

#include "dialog_template_windows.h"
#include "utility_resources.h"

namespace {

constexpr UINT kCard0 = 1034;  // IDC_CARD0; the connectors follow at 1038 and 1039
constexpr UINT kConnector2 = 1039;

}  // namespace

CPanelView::CPanelView() : m_style(SelectorLampParams(GetSysColor(COLOR_BTNFACE))) {}

bool CPanelView::Create(HWND frame, int top) {
    const std::vector<DWORD> words = BuildDialogTemplate(res::PanelFormData(), WS_CHILD);
    m_hWnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), AsTemplate(words), frame,
                                        &DialogProc, reinterpret_cast<LPARAM>(this));
    if (m_hWnd == nullptr) return false;
    SetWindowPos(m_hWnd, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

SIZE CPanelView::Size() const {
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

CCButton* CPanelView::ButtonOf(UINT id) {
    return id >= kCard0 && id <= kConnector2 ? &m_buttons[id - kCard0] : nullptr;
}

void CPanelView::SetupButtons() {
    for (UINT i = 0; i < m_buttons.size(); ++i) {
        CCButton& b = m_buttons[i];
        b.Attach(GetDlgItem(m_hWnd, static_cast<int>(kCard0 + i)));
        b.m_bLatchOnClick = true;
        EnableWindow(b.Handle(), FALSE);
        b.SetStyle(&m_style);
    }
}

INT_PTR CALLBACK CPanelView::DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CPanelView*>(l);
        SetWindowLongPtrW(dialog, DWLP_USER, l);
        self->m_hWnd = dialog;
        self->SetupButtons();
        return FALSE;
    }
    auto* self = reinterpret_cast<CPanelView*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) return FALSE;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (CCButton* button = self->ButtonOf(item->CtlID)) {
            button->DrawItem(*item);
            return TRUE;
        }
    }
    (void)w;
    return FALSE;
}
