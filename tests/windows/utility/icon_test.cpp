// SPDX-License-Identifier: MIT
// TARVEXU.exe's icon resource 128 as Windows loads it: the icon's description at
// 32 x 32 and 16 x 16 pixels, transparent where nothing is painted.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app_icon.h"

namespace {

struct Picture {
    int size = 0;
    std::vector<DWORD> colour;  // 0x00RRGGBB, row by row from the top
    std::vector<DWORD> mask;    // non-zero where transparent
};

std::vector<DWORD> Bits(HBITMAP bitmap, int size) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> bits(static_cast<size_t>(size * size));
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(size), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (DWORD& b : bits) b &= 0xFFFFFF;
    return bits;
}

Picture Load(int size) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"TARVEXU.exe";
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Picture picture;
    if (program == nullptr) return picture;
    auto icon =
        static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, size, size, 0));
    ICONINFO info{};
    if (icon != nullptr && GetIconInfo(icon, &info)) {
        picture.size = size;
        picture.colour = Bits(info.hbmColor, size);
        picture.mask = Bits(info.hbmMask, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    if (icon != nullptr) DestroyIcon(icon);
    FreeLibrary(program);
    return picture;
}

TEST(Icon, At32PixelsEachUnitOfTheDescriptionIsAPixel) {
    const Picture icon = Load(32);
    ASSERT_EQ(icon.size, 32);
    std::vector<long> want(32 * 32, -1);
    for (const appicon::Rect& r : appicon::Rects())
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                want[static_cast<size_t>(y * 32 + x)] = static_cast<long>(r.rgb);
    int differ = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const bool transparent = icon.mask[i] != 0;
        if (want[i] < 0 ? !transparent
                        : transparent || icon.colour[i] != static_cast<DWORD>(want[i]))
            ++differ;
    }
    EXPECT_EQ(differ, 0);
}

// Each rectangle covers every pixel it touches: at half a pixel a unit the board's
// green covers its black edge, and the pins reach a row below the board.
TEST(Icon, At16PixelsEachRectangleCoversThePixelsItTouches) {
    const Picture icon = Load(16);
    ASSERT_EQ(icon.size, 16);
    const struct {
        int x, y;
        long rgb;  // -1: transparent
    } pixels[] = {
        {0, 0, -1},       {0, 3, -1},       {1, 3, 0x008000},  {14, 11, 0x008000}, {15, 12, -1},
        {2, 4, 0xC0C0C0}, {2, 8, 0xFF0000}, {3, 12, 0xFFFF00}, {3, 13, 0xFFFF00},  {3, 14, -1},
    };
    for (const auto& p : pixels) {
        const size_t i = static_cast<size_t>(p.y * 16 + p.x);
        if (p.rgb < 0) {
            EXPECT_NE(icon.mask[i], 0u) << p.x << "," << p.y;
        } else {
            EXPECT_EQ(icon.mask[i], 0u) << p.x << "," << p.y;
            EXPECT_EQ(icon.colour[i], static_cast<DWORD>(p.rgb)) << p.x << "," << p.y;
        }
    }
}

}  // namespace
