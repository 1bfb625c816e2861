// SPDX-License-Identifier: MIT
// The lamp selector button on Win32: an owner-drawn button that shows one frame of
// its cached face, which holds all five looks (disabled, normal, lit, pressed, hover),
// painted through GDI from the shared lamp strip.
#pragma once

#include <windows.h>

#include <string>

#include "lamp_params.h"

// The appearance shared by lamp buttons: the parameters and the lamp strip rendered
// from them once. Owned by whoever embeds it; no button owns it.
class CCButtonStyle {
  public:
    explicit CCButtonStyle(const LampParams& params) : m_params(params) {}
    ~CCButtonStyle();
    CCButtonStyle(const CCButtonStyle&) = delete;
    CCButtonStyle& operator=(const CCButtonStyle&) = delete;

    // Renders m_bmpLamp, compatible with `dc`, pixel by pixel; false without a memory
    // device context.
    bool RenderLamp(HDC dc);

    LampParams m_params;
    bool m_bRendered = false;
    int m_nHalfWidth = 0;
    int m_nHalfHeight = 0;
    HBITMAP m_bmpLamp = nullptr;  // 2n+1 wide, five frames of 2n+1 rows
};

class CCButton {
  public:
    CCButton();
    ~CCButton();
    CCButton(const CCButton&) = delete;
    CCButton& operator=(const CCButton&) = delete;

    // Takes over the owner-drawn button `button` of a dialog.
    void Attach(HWND button);
    HWND Handle() const { return m_hWnd; }

    // A null style changes nothing; otherwise the face is rebuilt at the next paint.
    void SetStyle(CCButtonStyle* style);
    void SetLit(bool lit);

    // The dialog's WM_DRAWITEM for this button.
    void DrawItem(const DRAWITEMSTRUCT& item);

    bool m_bLit = false;
    bool m_bLatchOnClick = false;
    Colorref m_crText[kFrames] = {0x404040, 0x000000, 0x000000, 0x000000, 0x000000};

  private:
    static LRESULT CALLBACK Subclassed(HWND window, UINT message, WPARAM w, LPARAM l);
    void CreateFaceBitmap(HDC dc, const RECT& rc);
    void PaintFace(HDC dc);
    void DrawCaptions(HDC dc);

    HWND m_hWnd = nullptr;
    WNDPROC m_baseProc = nullptr;
    HBITMAP m_bmpFace = nullptr;  // W x 5H
    RECT m_rcFace = {};
    HFONT m_font = nullptr;  // the caption font, owned
    std::wstring m_strCaption;
    bool m_bRebuildFace = false;
    CCButtonStyle* m_pStyle = nullptr;  // not owned
};
