// SPDX-License-Identifier: MIT
#include "cc_button_windows.h"

#include "lamp_render.h"

namespace {

constexpr wchar_t kSelf[] = L"TARVEXU.CCButton";

// Selects an object into a device context for one scope.
class Selected {
  public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

CCButtonStyle::~CCButtonStyle() {
    if (m_bmpLamp != nullptr) DeleteObject(m_bmpLamp);
}

bool CCButtonStyle::RenderLamp(HDC dc) {
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return false;
    const LampStrip strip = RenderLampPixels(m_params);
    m_nHalfWidth = m_nHalfHeight = strip.n;
    if (m_bmpLamp != nullptr) DeleteObject(m_bmpLamp);
    m_bmpLamp = CreateCompatibleBitmap(dc, strip.width(), strip.height());
    if (m_bmpLamp != nullptr) {
        const Selected lamp(memory, m_bmpLamp);
        for (int row = 0; row < strip.height(); ++row)
            for (int column = 0; column < strip.width(); ++column)
                SetPixel(memory, column, row, strip.At(column, row));
    }
    DeleteDC(memory);
    return true;
}

CCButton::CCButton()
    : m_font(CreateFontW(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"Tahoma")) {}

CCButton::~CCButton() {
    if (m_hWnd != nullptr && m_baseProc != nullptr) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_baseProc));
        RemovePropW(m_hWnd, kSelf);
    }
    if (m_bmpFace != nullptr) DeleteObject(m_bmpFace);
    if (m_font != nullptr) DeleteObject(m_font);
}

void CCButton::Attach(HWND button) {
    m_hWnd = button;
    SetPropW(button, kSelf, this);
    m_baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclassed)));
}

// In latch mode a left-button release lights the button before the click is
// reported, wherever the release happens.
LRESULT CALLBACK CCButton::Subclassed(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = static_cast<CCButton*>(GetPropW(window, kSelf));
    if (message == WM_LBUTTONUP && self->m_bLatchOnClick && GetCapture() == window)
        self->m_bLit = true;
    return CallWindowProcW(self->m_baseProc, window, message, w, l);
}

void CCButton::SetStyle(CCButtonStyle* style) {
    if (style == nullptr) return;
    m_pStyle = style;
    m_bRebuildFace = true;
}

void CCButton::SetLit(bool lit) {
    m_bLit = lit;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCButton::CreateFaceBitmap(HDC dc, const RECT& rc) {
    if (m_bmpFace != nullptr) DeleteObject(m_bmpFace);
    m_bmpFace = CreateCompatibleBitmap(dc, rc.right - rc.left, 5 * (rc.bottom - rc.top));
    m_rcFace = m_bmpFace != nullptr ? rc : RECT{};
}

void CCButton::PaintFace(HDC dc) {
    if (m_pStyle == nullptr) return;
    if (!m_pStyle->m_bRendered) {
        m_pStyle->RenderLamp(dc);
        m_pStyle->m_bRendered = true;
    }
    if (m_pStyle->m_bmpLamp == nullptr) return;
    HDC lamp = CreateCompatibleDC(dc);
    if (lamp == nullptr) return;
    {
        const Selected strip(lamp, m_pStyle->m_bmpLamp);
        const int hw = m_pStyle->m_nHalfWidth, hh = m_pStyle->m_nHalfHeight;
        const int W = m_rcFace.right - m_rcFace.left, H = m_rcFace.bottom - m_rcFace.top;
        const int s = W / 2 < H / 2 ? W : H;
        const int k = hw < s / 2 ? hw : s / 2;
        for (int f = 0; f < kFrames; ++f) {
            const int ly = f * (2 * hh + 1);
            const int y0 = f * H;
            const struct {
                int x, y, w, h, sx, sy, sw, sh;
            } slices[] = {
                {0, y0, k, k, 0, ly, hw, hh},
                {0, y0 + H - k, k, k, 0, ly + hh + 1, hw, hh},
                {W - k, y0, k, k, hw + 1, ly, hw, hh},
                {W - k, y0 + H - k, k, k, hw + 1, ly + hh + 1, hw, hh},
                {k, y0, W - 2 * k, k, hw, ly, 1, hh},
                {k, y0 + H - k, W - 2 * k, k, hw, ly + hh + 1, 1, hh},
                {0, y0 + k, k, H - 2 * k, 0, ly + hh, hw, 1},
                {W - k, y0 + k, k, H - 2 * k, hw + 1, ly + hh, hw, 1},
                {k, y0 + k, W - 2 * k, H - 2 * k, hw, ly + hh, 1, 1},
            };
            for (const auto& c : slices)
                StretchBlt(dc, c.x, c.y, c.w, c.h, lamp, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
        }
    }
    DeleteDC(lamp);
}

void CCButton::DrawCaptions(HDC dc) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, 0x000000);
    const Selected font(dc, m_font);
    const int H = m_rcFace.bottom - m_rcFace.top;
    for (int f = 0; f < kFrames; ++f) {
        SetTextColor(dc, m_crText[f]);
        RECT rect = m_rcFace;
        OffsetRect(&rect, 0, f * H);
        DrawTextW(dc, m_strCaption.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

void CCButton::DrawItem(const DRAWITEMSTRUCT& item) {
    wchar_t text[64] = {};
    GetWindowTextW(item.hwndItem, text, 64);
    const RECT& rc = item.rcItem;
    const bool moved = !EqualRect(&rc, &m_rcFace);
    if (moved || m_bRebuildFace || m_strCaption != text || m_bmpFace == nullptr) {
        m_strCaption = text;
        m_bRebuildFace = false;
        CreateFaceBitmap(item.hDC, rc);
        if (m_bmpFace == nullptr) return;  // tried again at the next paint
        HDC face = CreateCompatibleDC(item.hDC);
        if (face == nullptr) return;
        {
            const Selected bitmap(face, m_bmpFace);
            PaintFace(face);
            DrawCaptions(face);
        }
        DeleteDC(face);
    }
    const int frame = (item.itemState & ODS_DISABLED) != 0   ? 0
                      : (item.itemState & ODS_SELECTED) != 0 ? 3
                      : m_bLit                               ? 2
                                                             : 1;
    HDC face = CreateCompatibleDC(item.hDC);
    if (face == nullptr) return;
    {
        const Selected bitmap(face, m_bmpFace);
        const int H = m_rcFace.bottom - m_rcFace.top;
        BitBlt(item.hDC, rc.left, rc.top, rc.right - rc.left, H, face, 0, frame * H, SRCCOPY);
    }
    DeleteDC(face);
}
