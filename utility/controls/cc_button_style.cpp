// SPDX-License-Identifier: MIT
#include "cc_button_style.h"

#include <QGuiApplication>
#include <QPalette>

#include "lamp_render.h"

namespace {

// Keeps a set of lamp parameters and turns them into the image strip that buttons scale their
// faces from. The palette's button colour seeds the defaults. SetParams only lowers m_bRendered;
// RenderLamp does not raise it, so its caller does.
Colorref ButtonFace() {
    const QColor c = QGuiApplication::palette().color(QPalette::Button);
    return Rgb(c.red(), c.green(), c.blue());
}

}  // namespace

CCButtonStyle::CCButtonStyle() : m_params(DefaultLampParams(ButtonFace())) {}

void CCButtonStyle::SetParams(const LampParams& params) {
    m_params = params;
    m_bRendered = false;
}

bool CCButtonStyle::RenderLamp() {
    const LampStrip strip = RenderLampPixels(m_params);
    QImage image(strip.width(), strip.height(), QImage::Format_RGB32);
    // Leaving before any member is assigned keeps the previous strip and its half-sizes
    // consistent.
    if (image.isNull()) return false;
    for (int row = 0; row < strip.height(); ++row)
        for (int column = 0; column < strip.width(); ++column) {
            const Colorref c = strip.At(column, row);
            // A Colorref has red in its lowest byte and a QRgb has blue there, so the channels are
            // repacked one by one.
            image.setPixel(column, row, qRgb(Red(c), Green(c), Blue(c)));
        }
    m_bmpLamp = image;
    m_nHalfWidth = m_nHalfHeight = strip.n;
    ++renderCount_;
    return true;
}
