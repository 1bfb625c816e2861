// SPDX-License-Identifier: MIT
// The lamp, pixel by pixel: a soft ring around a shaded disc with a highlight, once
// per frame, into one strip. Pure arithmetic; no window needed.
#pragma once

#include <cstddef>
#include <vector>

#include "lamp_params.h"

struct LampStrip {
    int n = 0;  // half-size: a frame is 2n+1 pixels square, the strip 2n+1 x 5(2n+1)
    std::vector<Colorref> pixels;  // row by row

    int width() const { return 2 * n + 1; }
    int height() const { return kFrames * (2 * n + 1); }
    Colorref At(int column, int row) const {
        return pixels[static_cast<std::size_t>(row * width() + column)];
    }
    // The pixel at offset (x, y) from the centre of frame f.
    Colorref Lamp(int f, int x, int y) const { return At(n + x, f * (2 * n + 1) + n + y); }
};

LampStrip RenderLampPixels(const LampParams& p);
