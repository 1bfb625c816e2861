// SPDX-License-Identifier: MIT
// What a lamp looks like: its geometry, shading and the colours of its five frames.
#pragma once

#include <cstdint>

// A Windows COLORREF: 0x00BBGGRR.
using Colorref = uint32_t;

constexpr uint8_t Red(Colorref c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t Green(Colorref c) {
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t Blue(Colorref c) {
    return static_cast<uint8_t>(c >> 16);
}
constexpr Colorref Rgb(int r, int g, int b) {
    return static_cast<Colorref>(r) | static_cast<Colorref>(g) << 8 |
           static_cast<Colorref>(b) << 16;
}

// Frames: 0 disabled, 1 normal, 2 lit, 3 pressed, 4 hover (rendered, never shown).
constexpr int kFrames = 5;

struct LampParams {
    double edgeWidth = 2.0;
    double radius = 5.0;
    double ringFraction = 0.2;
    double ringShade = 0.5;
    double discShade = 0.5;
    double highlightX = 0.0;
    double highlightY = -7.0;
    double highlightRadius = 7.0;
    double highlightGain = 0.4;
    Colorref backColor[kFrames] = {};
    Colorref ringColor[kFrames] = {0, 0xFFFFFF, 0x0000FF, 0x8080A4, 0x8080A4};
    Colorref discColor[kFrames] = {0x404040, 0xA4A4A4, 0xA4A400, 0x404040, 0xC0C0C0};
};

// The defaults, with the button face colour around the lamp and as the disabled ring.
LampParams DefaultLampParams(Colorref buttonFace);

// The form's selectors: `base` with a wider ring, a faint highlight, a white ring and
// disc, and a red ring when lit.
LampParams SelectorLampParams(LampParams base);
