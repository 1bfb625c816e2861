// SPDX-License-Identifier: MIT
#include "lamp_render.h"

#include <cmath>

// Computes the lamp strip from distances to the lamp's centre. Each pixel gets three weights, for
// background, ring and disc, which depend only on geometry and shading; the five frames then mix
// their own colours with these same weights. The two parameter functions supply the colours and
// proportions that RenderLampPixels reads.
LampParams DefaultLampParams(Colorref buttonFace) {
    LampParams p;
    for (Colorref& c : p.backColor) c = buttonFace;
    p.ringColor[0] = buttonFace;
    return p;
}

// Works on a copy. The background and the colours of frames 3 and 4 stay as the caller passed
// them.
LampParams SelectorLampParams(LampParams p) {
    p.ringFraction = 0.3;
    p.highlightGain = 0.05;
    p.ringColor[0] = 0xFFFFFF;
    p.ringColor[1] = 0xFFFFFF;
    // Red is the low byte: 200 red, 62 green, 62 blue.
    p.ringColor[2] = 0x3E3EC8;
    p.discColor[0] = 0xA4A4A4;
    p.discColor[1] = 0xFFFFFF;
    p.discColor[2] = 0xFFFFFF;
    return p;
}

namespace {

double Clamp(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

int Channel(double value) {
    const int v = static_cast<int>(value);  // truncated towards zero
    return v > 255 ? 255 : v < 0 ? 0 : v;
}

}  // namespace

LampStrip RenderLampPixels(const LampParams& p) {
    // Inner edge of the ring: the defaults give 0.8 * 5 = 4. The formulas below divide by rin and
    // by radius - rin, so ringFraction has to lie strictly between 0 and 1.
    const double v = (1 - p.ringFraction) * p.radius;
    const double rin = v < 0 ? 0 : v > p.radius ? p.radius : v;
    LampStrip strip;
    // Half the edge width is added so that the soft outer edge fits: 1 + 5 gives n = 6, a frame of
    // 13 x 13.
    strip.n = static_cast<int>(std::ceil((p.edgeWidth * 0.5) + p.radius));
    const int n = strip.n;
    strip.pixels.assign(static_cast<size_t>(strip.width() * strip.height()), 0);

    for (int X = -n; X <= n; ++X) {
        for (int Y = -n; Y <= n; ++Y) {
            const double d = std::sqrt(static_cast<double>(Y * Y + X * X));
            const double tOut = ((d - p.radius) * 2) / p.edgeWidth;
            const double tIn = ((d - rin) * 2) / p.edgeWidth;
            // The background's weight and the ring's outer factor add up to 1, so the edge blends
            // evenly; by default it runs from d = 4.5 to 5.5.
            const double wBack = Clamp(tOut + 0.5, 0, 1);
            // u is 0 in the middle of the ring and 1 or -1 at its edges, where ringShade takes off
            // its full share.
            const double u = ((rin + p.radius) - 2 * d) / (p.radius - rin);
            const double wRing =
                Clamp(tIn + 0.5, 0, 1) * (Clamp(0.5 - tOut, 0, 1) * (1 - u * u * p.ringShade));
            const double r = d / rin;
            // The brightest value is 1 for either sign: shade 0.5 falls from 1 to 0.5 at the rim,
            // shade -0.5 rises from 0.5 to 1.
            const double b0 = p.discShade > 0 ? 1 : p.discShade + 1;
            const double base = b0 - (r * p.discShade) * r;
            const double dh = std::sqrt((Y - p.highlightY) * (Y - p.highlightY) +
                                        (X - p.highlightX) * (X - p.highlightX));
            // discShade also sets how fast the highlight fades. At the default centre dh is 7, so
            // hl is 0.5 and wDisc is 1.2.
            const double hl = Clamp(1 - (p.discShade * dh) / p.highlightRadius, -1, 1);
            const double wDisc = (hl * p.highlightGain + 1) * (Clamp(0.5 - tIn, 0, 1) * base);
            for (int f = 0; f < kFrames; ++f) {
                const auto mix = [&](uint8_t ring, uint8_t back, uint8_t disc) {
                    // Weights can exceed 1, hence the clamp in Channel; a disc value of 164 at
                    // weight 1.2 gives 196.8, stored as 196.
                    return Channel((ring * wRing + back * wBack) + disc * wDisc);
                };
                const Colorref pixel =
                    Rgb(mix(Red(p.ringColor[f]), Red(p.backColor[f]), Red(p.discColor[f])),
                        mix(Green(p.ringColor[f]), Green(p.backColor[f]), Green(p.discColor[f])),
                        mix(Blue(p.ringColor[f]), Blue(p.backColor[f]), Blue(p.discColor[f])));
                // The offsets move the centre-based X and Y to array positions: with n = 6, the
                // centre of frame 1 is (13 + 6) * 13 + 6 = 253.
                strip.pixels[static_cast<size_t>((f * (2 * n + 1) + n + Y) * strip.width() + n +
                                                 X)] = pixel;
            }
        }
    }
    return strip;
}
