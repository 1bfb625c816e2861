// SPDX-License-Identifier: MIT
// Writes the application icon as a Windows icon file, for icon resource 128: the
// icon's description drawn at 32 x 32 and 16 x 16 pixels in the 16-colour palette,
// each rectangle covering the pixels it touches, as the Qt build paints it. Built and
// run on the build machine.
//   tarvexu-ico FILE.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app_icon.h"

namespace {

// The 16 colours, 0xRRGGBB, in the order of Windows' standard palette.
constexpr uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

class Bytes {
  public:
    void U8(unsigned v) { data.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    std::vector<uint8_t> data;
};

// Palette index of each pixel, row by row from the top; -1 where nothing is painted.
std::vector<int> Draw(int size) {
    std::vector<int> pixels(static_cast<size_t>(size * size), -1);
    const double u = static_cast<double>(size) / appicon::kGrid;
    for (const appicon::Rect& r : appicon::Rects()) {
        int index = -1;
        for (int i = 0; i < 16; ++i)
            if (kPalette[i] == r.rgb) index = i;
        if (index < 0) return {};
        const int left = static_cast<int>(std::floor(r.x * u));
        const int top = static_cast<int>(std::floor(r.y * u));
        const int right = static_cast<int>(std::ceil((r.x + r.width) * u));
        const int bottom = static_cast<int>(std::ceil((r.y + r.height) * u));
        for (int y = top; y < bottom && y < size; ++y)
            for (int x = left; x < right && x < size; ++x)
                pixels[static_cast<size_t>(y * size + x)] = index;
    }
    return pixels;
}

// One image of the file: a BITMAPINFOHEADER of double height, the palette, the
// 4-bit colour rows and the 1-bit transparency mask, both from the bottom row up.
std::vector<uint8_t> Image(int size, const std::vector<int>& pixels) {
    const int colourRow = ((size * 4 + 31) / 32) * 4;
    const int maskRow = ((size + 31) / 32) * 4;
    Bytes b;
    b.U32(40);
    b.U32(static_cast<uint32_t>(size));
    b.U32(static_cast<uint32_t>(2 * size));
    b.U16(1);
    b.U16(4);
    b.U32(0);
    b.U32(static_cast<uint32_t>((colourRow + maskRow) * size));
    b.U32(0);
    b.U32(0);
    b.U32(16);
    b.U32(0);
    for (uint32_t c : kPalette) {
        b.U8(c & 0xFF);
        b.U8((c >> 8) & 0xFF);
        b.U8((c >> 16) & 0xFF);
        b.U8(0);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(colourRow), 0);
        for (int x = 0; x < size; ++x) {
            const int p = pixels[static_cast<size_t>(y * size + x)];
            const unsigned index = p < 0 ? 0u : static_cast<unsigned>(p);
            row[static_cast<size_t>(x / 2)] |=
                static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        b.data.insert(b.data.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(maskRow), 0);
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<size_t>(y * size + x)] < 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
        b.data.insert(b.data.end(), row.begin(), row.end());
    }
    return b.data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvexu-ico FILE.ico\n");
        return 2;
    }
    const int sizes[] = {32, 16};
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) {
        const std::vector<int> pixels = Draw(size);
        if (pixels.empty()) {
            std::fprintf(stderr, "tarvexu-ico: a colour of the icon is not in the palette\n");
            return 1;
        }
        images.push_back(Image(size, pixels));
    }
    Bytes file;
    file.U16(0);
    file.U16(1);  // an icon
    file.U16(static_cast<unsigned>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file.U8(static_cast<unsigned>(sizes[i]));
        file.U8(static_cast<unsigned>(sizes[i]));
        file.U8(16);  // colours
        file.U8(0);
        file.U16(1);  // planes
        file.U16(4);  // bits per pixel
        file.U32(static_cast<uint32_t>(images[i].size()));
        file.U32(offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images)
        file.data.insert(file.data.end(), image.begin(), image.end());
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr ||
        std::fwrite(file.data.data(), 1, file.data.size(), out) != file.data.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "tarvexu-ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
