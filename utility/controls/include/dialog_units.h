// SPDX-License-Identifier: MIT
// Dialog units, converted to pixels with the base units of the font a dialog
// actually uses, as Windows does.
#pragma once

#include <QFont>
#include <QRect>

struct BaseUnits {
    int x;  // average width of the letters, in pixels
    int y;  // cell height, in pixels
};

// The dialogs' font, "MS Shell Dlg" 8 points: DejaVu Sans Condensed at 11 pixels
// has the same base units, 6 x 13, so texts fit as they were laid out.
QFont DialogFont();

// (average width of "A".."Z" "a".."z" / 26 + 1) / 2 and the font's height.
BaseUnits BaseUnitsOf(const QFont& font);

// a * b / c rounded half away from zero, as Win32's MulDiv.
int MulDiv(int a, int b, int c);

// x and width by base x / 4, y and height by base y / 8.
QRect DluToPixels(const QRect& dlu, BaseUnits units);
