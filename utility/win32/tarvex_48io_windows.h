// SPDX-License-Identifier: MIT
// The panel's form view on Win32: the form of template 101 as a child dialog of the
// frame, with its six lamp selectors. Its controls' events go to the panel's
// operations, which set the controls back through this view.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "cc_button_windows.h"
#include "panel_operations.h"
#include "panel_view.h"

class CTARVEX_48IO final : public PanelView {
  public:
    CTARVEX_48IO();
    CTARVEX_48IO(const CTARVEX_48IO&) = delete;
    CTARVEX_48IO& operator=(const CTARVEX_48IO&) = delete;

    // Creates the form in `frame` at `top` pixels below the client area's top;
    // false when Windows refuses the template.
    bool Create(HWND frame, int top);
    HWND Handle() const { return m_hWnd; }
    SIZE Size() const;

    // At start-up and at each new or opened document: styles the selectors and runs
    // the panel's start-up.
    void OnInitialUpdate();

    void SetEnabled(int id, bool enabled) override;
    void SetChecked(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void SetText(int id, const std::string& text) override;
    std::string Text(int id) const override;
    void SetFocus(int id) override;
    void Light(int id, bool lit) override;
    void AppendLog(const std::string& line) override;
    void ClearLog() override;
    void ShowLastLogLine() override;
    void ShowErrorBox(const std::string& text, const std::string& caption) override;
    void WaitAfterOpen() override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l);
    void SetupButtons();
    void OnCommand(int id, int code);
    CCButton* ButtonOf(int id);
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }

    HWND m_hWnd = nullptr;
    CCButtonStyle m_style;
    std::array<CCButton, 6> m_buttons;  // cards 0 to 3, then connectors 1 and 2
    PanelOperations m_operations;
};
