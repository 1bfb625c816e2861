// SPDX-License-Identifier: MIT
// The lamp's pixels and the faces cut from it, with the form's style.
#include <gtest/gtest.h>

#include <QImage>

#include "cc_button_style.h"
#include "face_builder.h"
#include "lamp_render.h"

namespace {

// Renders the lamp in fixed colours and compares chosen pixels, then cuts button faces from it and
// compares them with the lamp. FormStyle() feeds RenderLampPixels, whose strip holds the frames
// one below the other, and LampImage() turns that strip into the image PaintFaceFrames reads.
// Frames keep their order, so frame f starts at row 13 * f of the lamp and at f times the button's
// height in the face.
constexpr Colorref kFace = 0xD4D0C8;

// The style the form gives its six selectors.
LampParams FormStyle() {
    // Settings not changed below keep what DefaultLampParams gives for this face colour.
    LampParams p = DefaultLampParams(kFace);
    p.ringFraction = 0.3;
    p.highlightGain = 0.05;
    const Colorref ring[kFrames] = {0xFFFFFF, 0xFFFFFF, 0x3E3EC8, 0x8080A4, 0x8080A4};
    const Colorref disc[kFrames] = {0xA4A4A4, 0xFFFFFF, 0xFFFFFF, 0x404040, 0xC0C0C0};
    for (int f = 0; f < kFrames; ++f) {
        p.ringColor[f] = ring[f];
        p.discColor[f] = disc[f];
    }
    return p;
}

TEST(Lamp, PixelsOfTheFormsStyle) {
    const LampStrip s = RenderLampPixels(FormStyle());
    EXPECT_EQ(s.n, 6);
    EXPECT_EQ(s.width(), 13);
    EXPECT_EQ(s.height(), 65);
    // x and y count from the lamp's centre, with negative y above it. In frame 1, 167 at (0, -3)
    // against 163 at (0, 3) is the effect of the highlight.
    const struct {
        int f, x, y;
        int r, g, b;
    } pixels[] = {
        {0, 0, 0, 168, 168, 168}, {1, 0, 0, 255, 255, 255},  {2, 0, 0, 255, 255, 255},
        {3, 0, 0, 65, 65, 65},    {4, 0, 0, 196, 196, 196},  {1, 0, -4, 240, 240, 240},
        {2, 0, -4, 188, 58, 58},  {3, 0, -4, 154, 120, 120}, {1, -3, 0, 165, 165, 165},
        {3, -3, 0, 41, 41, 41},   {1, 0, -3, 167, 167, 167}, {1, 0, 3, 163, 163, 163},
    };
    for (const auto& p : pixels) {
        const Colorref c = s.Lamp(p.f, p.x, p.y);
        EXPECT_EQ(Rgb(Red(c), Green(c), Blue(c)), Rgb(p.r, p.g, p.b))
            << "frame " << p.f << " (" << p.x << ", " << p.y << ")";
    }
    for (int f = 0; f < kFrames; ++f) {
        for (int x : {-6, 6})
            for (int y : {-6, 6}) EXPECT_EQ(s.Lamp(f, x, y), kFace) << "corner of frame " << f;
        // Column 0 is its own mirror image, so the check starts at 1. ASSERT stops at the first
        // difference instead of reporting up to 78 in a frame.
        for (int x = 1; x <= 6; ++x)
            for (int y = -6; y <= 6; ++y)
                ASSERT_EQ(s.Lamp(f, x, y), s.Lamp(f, -x, y)) << "left to right";
    }
    EXPECT_NE(s.Lamp(1, 0, -3), s.Lamp(1, 0, 3)) << "the highlight sits above";
}

QImage LampImage(const LampStrip& s) {
    QImage image(s.width(), s.height(), QImage::Format_RGB32);
    for (int row = 0; row < s.height(); ++row)
        for (int column = 0; column < s.width(); ++column) {
            // The channels are taken out and packed again, so the byte order of Colorref need not
            // match Qt's.
            const Colorref c = s.At(column, row);
            image.setPixel(column, row, qRgb(Red(c), Green(c), Blue(c)));
        }
    return image;
}

TEST(Face, NineSlicesOfTheLamp) {
    const LampStrip s = RenderLampPixels(FormStyle());
    const QImage lamp = LampImage(s);
    // The corner stays 6 unless half the shorter side is less: a height of 10 gives 5, and a width
    // of 9 gives 4.
    EXPECT_EQ(CornerSize(6, 25, 31), 6);
    EXPECT_EQ(CornerSize(6, 25, 10), 5);
    EXPECT_EQ(CornerSize(6, 9, 40), 4);

    const int W = 25, H = 31;
    QImage face(W, 5 * H, QImage::Format_RGB32);
    PaintFaceFrames(face, lamp, 6, 6, W, H);
    for (int f = 0; f < kFrames; ++f) {
        const int ly = f * 13, y0 = f * H;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                ASSERT_EQ(face.pixel(x, y0 + y), lamp.pixel(x, ly + y)) << "top-left, frame " << f;
                // The lamp is 13 pixels wide with its middle at 6, so its right and bottom corners
                // begin at 7.
                ASSERT_EQ(face.pixel(W - 6 + x, y0 + H - 6 + y), lamp.pixel(7 + x, ly + 7 + y))
                    << "bottom-right, frame " << f;
            }
        for (int y = 6; y < H - 6; ++y)
            for (int x = 6; x < W - 6; ++x)
                ASSERT_EQ(face.pixel(x, y0 + y), lamp.pixel(6, ly + 6)) << "interior, frame " << f;
    }
    EXPECT_EQ(face.pixel(12, 15 + H), qRgb(255, 255, 255)) << "normal: white";
    EXPECT_EQ(face.pixel(12, 15 + 3 * H), qRgb(65, 65, 65)) << "pressed";

    QImage small(25, 5 * 10, QImage::Format_RGB32);
    small.fill(Qt::black);
    // Two corners of 6 do not fit into a height of 10, so they have to shrink here although 6 is
    // passed.
    PaintFaceFrames(small, lamp, 6, 6, 25, 10);
    EXPECT_EQ(small.pixel(0, 0), lamp.pixel(0, 0)) << "the shrunk corner starts at the lamp's";
    EXPECT_EQ(small.pixel(12, 0), lamp.pixel(6, 0)) << "the top side repeats the middle column";
    EXPECT_EQ(small.pixel(12, 10), lamp.pixel(6, 13)) << "also in the normal frame";
}

}  // namespace
