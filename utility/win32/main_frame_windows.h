// SPDX-License-Identifier: MIT
// The main frame on Win32: a fixed-size window with menu 310, a toolbar band without
// buttons, the form view and a status bar with "Ready" and the CAP and NUM indicators.
#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include "tarvex_48io_windows.h"

class CMainFrame {
  public:
    CMainFrame() = default;
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The window class of the frame, as the settings store it.
    static const wchar_t* ClassName();

    // Creates the frame hidden with its bars and the form; false when any part fails.
    bool Create(HINSTANCE instance);
    // Fits the frame to the form, centres it on the screen and shows it.
    void ActivateFrame(int show);
    HWND Handle() const { return m_hWnd; }
    CTARVEX_48IO& View() { return m_view; }
    // The frame's keys: true when `message` was an accelerator and has been handled.
    bool TranslateKeys(MSG& message);

    // The handler of a command of the menu or the accelerators; a command with none is
    // disabled in the menu and does nothing.
    void SetHandler(int command, std::function<void()> handler);
    bool Handles(int command) const { return m_handlers.count(command) != 0; }

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnMessage(UINT message, WPARAM w, LPARAM l);
    bool OnCreate();
    void OnCommand(int command);
    void UpdateIndicators();
    void SetMessagePane(int stringId);

    HWND m_hWnd = nullptr;
    HWND m_wndToolBar = nullptr;
    HWND m_wndStatusBar = nullptr;
    HACCEL m_accelerators = nullptr;
    CTARVEX_48IO m_view;
    std::map<int, std::function<void()>> m_handlers;
};
