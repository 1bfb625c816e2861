// SPDX-License-Identifier: MIT
// The panel's form view on Win32: the form of template 101 as a child dialog of the
// frame, with its six lamp selectors.
#pragma once

#include <windows.h>

#include <array>

#include "cc_button_windows.h"

class CPanelView {
  public:
    CPanelView();
    CPanelView(const CPanelView&) = delete;
    CPanelView& operator=(const CPanelView&) = delete;

    // Creates the form in `frame` at `top` pixels below the client area's top;
    // false when Windows refuses the template.
    bool Create(HWND frame, int top);
    HWND Handle() const { return m_hWnd; }
    SIZE Size() const;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM l);
    void SetupButtons();
    CCButton* ButtonOf(UINT id);

    HWND m_hWnd = nullptr;
    CCButtonStyle m_style;
    std::array<CCButton, 6> m_buttons;  // cards 0 to 3, then connectors 1 and 2
};
