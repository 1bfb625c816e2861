// SPDX-License-Identifier: MIT
// The application icon as one description that every picture of it is drawn from:
// the program's own icon, the desktop's PNG and SVG files and the Windows icon.
// Free of any toolkit, so that each of them can walk it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace appicon {

// The icon is drawn on a square grid of this many units a side.
constexpr int kGrid = 32;

// A filled rectangle in grid units, in an opaque colour 0xRRGGBB.
struct Rect {
    int x, y, width, height;
    uint32_t rgb;
};

// A digital I/O card: a green board with two connectors, a chip, lamps and edge
// pins. In painting order: each rectangle covers those before it.
std::span<const Rect> Rects();

// The icon as an SVG document of kGrid units a side, for any size.
std::string Svg();

}  // namespace appicon
