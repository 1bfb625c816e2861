// SPDX-License-Identifier: MIT
#include "app_icon.h"

#include <cstdio>

namespace appicon {
namespace {

// Colours of the 16-colour palette the icon keeps.
constexpr uint32_t kBlack = 0x000000, kDarkGreen = 0x008000, kGreen = 0x00FF00, kYellow = 0xFFFF00,
                   kOlive = 0x808000, kGrey = 0x808080, kSilver = 0xC0C0C0, kRed = 0xFF0000,
                   kWhite = 0xFFFFFF;

constexpr Rect kRects[] = {
    // The board.
    {2, 6, 28, 18, kBlack},
    {3, 7, 26, 16, kDarkGreen},
    // Its edge pins.
    {6, 24, 2, 3, kYellow},
    {10, 24, 2, 3, kYellow},
    {14, 24, 2, 3, kYellow},
    {18, 24, 2, 3, kYellow},
    {22, 24, 2, 3, kYellow},
    {26, 24, 2, 3, kYellow},
    // Connectors J6 and J8.
    {5, 9, 9, 4, kSilver},
    {18, 9, 9, 4, kSilver},
    {5, 13, 9, 1, kGrey},
    {18, 13, 9, 1, kGrey},
    // The chip, with a highlight.
    {11, 16, 10, 5, kBlack},
    {12, 17, 8, 3, kOlive},
    {12, 17, 1, 1, kWhite},
    // The lamps.
    {5, 17, 2, 2, kRed},
    {24, 17, 2, 2, kGreen},
};

}  // namespace

std::span<const Rect> Rects() {
    return kRects;
}

std::string Svg() {
    char line[128];
    std::snprintf(line, sizeof line,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                  kGrid, kGrid, kGrid, kGrid);
    std::string svg = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + line;
    for (const Rect& r : kRects) {
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06X\"/>\n",
                      r.x, r.y, r.width, r.height, static_cast<unsigned>(r.rgb));
        svg += line;
    }
    return svg + "</svg>\n";
}

}  // namespace appicon
