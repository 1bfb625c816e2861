// SPDX-License-Identifier: MIT
#include "cc_button.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "face_builder.h"

namespace {

// Bold "Tahoma" of cell height 16, or the nearest substitute: the largest pixel size
// whose ascent and descent fit in 16.
QFont CaptionFont() {
    QFont font("Tahoma");
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Counting down makes the first fit the largest; if no size fits, the font keeps the last one
    // tried, 5 pixels.
    for (int size = 16; size > 4; --size) {
        font.setPixelSize(size);
        const QFontMetrics m(font);
        if (m.ascent() + m.descent() <= 16) break;
    }
    return font;
}

}  // namespace

CCButton::CCButton(QWidget* parent) : QAbstractButton(parent), m_font(CaptionFont()) {}

void CCButton::SetStyle(CCButtonStyle* style) {
    if (style == nullptr) return;
    m_pStyle = style;
    m_bRebuildFace = true;
}

void CCButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class emits clicked() from within its handler, so a slot that changes m_bLit has
    // the last word.
    if (m_bLatchOnClick && event->button() == Qt::LeftButton) m_bLit = true;
    QAbstractButton::mouseReleaseEvent(event);
}

// A rectangle without area gives a null image; m_rcFace is then reset too, and frames, captions
// and the final copy are all skipped.
void CCButton::CreateFaceBitmap(const QRect& rc) {
    m_bmpFace = QImage(rc.width(), 5 * rc.height(), QImage::Format_RGB32);
    m_rcFace = m_bmpFace.isNull() ? QRect() : rc;
}

void CCButton::PaintFace() {
    if (m_pStyle == nullptr || m_bmpFace.isNull()) return;
    // The first button to build a face renders the strip for the style; others that share it reuse
    // the pixels until SetParams marks them stale.
    if (!m_pStyle->m_bRendered) {
        m_pStyle->RenderLamp();
        m_pStyle->m_bRendered = true;
    }
    if (m_pStyle->m_bmpLamp.isNull()) return;
    PaintFaceFrames(m_bmpFace, m_pStyle->m_bmpLamp, m_pStyle->m_nHalfWidth, m_pStyle->m_nHalfHeight,
                    m_rcFace.width(), m_rcFace.height());
}

void CCButton::DrawCaptions() {
    if (m_bmpFace.isNull()) return;
    QPainter p(&m_bmpFace);
    p.setFont(m_font);
    const int H = m_rcFace.height();
    for (int f = 0; f < kFrames; ++f) {
        const Colorref c = m_crText[f];
        p.setPen(QColor(Red(c), Green(c), Blue(c)));
        const QRect rect = m_rcFace.translated(0, f * H);
        // The clip keeps a long caption out of the neighbouring frames: at height 31, frame 2 owns
        // rows 62 to 92.
        p.setClipRect(rect);
        p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    }
}

void CCButton::paintEvent(QPaintEvent*) {
    const QRect item = rect();
    bool rebuild = false;
    if (item != m_rcFace || m_bRebuildFace) {
        rebuild = true;
        CreateFaceBitmap(item);
        m_bRebuildFace = false;
    }
    if (text() != m_strCaption) rebuild = true;
    m_strCaption = text();
    // The frames come first because they cover the previous captions. A change to m_crText or
    // m_font alone does not lead here; it shows at the next rebuild.
    if (rebuild) {
        PaintFace();
        DrawCaptions();
        ++faceBuilds_;
    }
    // Disabled wins over pressed, and pressed over lit: a lit button held down shows frame 3 and,
    // if still lit afterwards, frame 2 again.
    const int frame = !isEnabled() ? 0 : isDown() ? 3 : m_bLit ? 2 : 1;
    lastFrame_ = frame;
    if (m_bmpFace.isNull()) return;
    QPainter p(this);
    const int H = m_rcFace.height();
    p.drawImage(QPoint(item.left(), item.top()), m_bmpFace,
                QRect(0, frame * H, m_rcFace.width(), H));
}
