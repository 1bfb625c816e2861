// SPDX-License-Identifier: MIT
#include "face_builder.h"

#include <QPainter>

// Stretches the five lamp frames to a control's size without distorting their round corners more
// than needed. CornerSize picks the corner length, and PaintFaceFrames uses it to cut each frame
// into nine slices, which together cover the whole face frame.
int CornerSize(int halfWidth, int width, int height) {
    const int s = width / 2 < height / 2 ? width : height;
    return halfWidth < s / 2 ? halfWidth : s / 2;
}

void PaintFaceFrames(QImage& face, const QImage& lamp, int hw, int hh, int W, int H) {
    QPainter p(&face);
    // Source mode replaces the pixels of the face, so nothing of its earlier content shows
    // through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int k = CornerSize(hw, W, H);
    for (int f = 0; f < 5; ++f) {
        // Lamp and face frames differ in height: with hh 6 and H 31, frame 2 starts at lamp row 26
        // and face row 62.
        const int ly = f * (2 * hh + 1);
        const int y0 = f * H;
        const struct {
            QRect to, from;
        } slices[] = {
            {{0, y0, k, k}, {0, ly, hw, hh}},
            {{0, y0 + H - k, k, k}, {0, ly + hh + 1, hw, hh}},
            {{W - k, y0, k, k}, {hw + 1, ly, hw, hh}},
            {{W - k, y0 + H - k, k, k}, {hw + 1, ly + hh + 1, hw, hh}},
            {{k, y0, W - 2 * k, k}, {hw, ly, 1, hh}},
            {{k, y0 + H - k, W - 2 * k, k}, {hw, ly + hh + 1, 1, hh}},
            {{0, y0 + k, k, H - 2 * k}, {0, ly + hh, hw, 1}},
            {{W - k, y0 + k, k, H - 2 * k}, {hw + 1, ly + hh, hw, 1}},
            {{k, y0 + k, W - 2 * k, H - 2 * k}, {hw, ly + hh, 1, 1}},
        };
        // At W = 2 * k the corners meet and the middle slices have no width, so they are skipped;
        // the same goes for the height.
        for (const auto& s : slices)
            if (s.to.width() > 0 && s.to.height() > 0) p.drawImage(s.to, lamp, s.from);
    }
}
