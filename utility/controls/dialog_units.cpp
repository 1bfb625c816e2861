// SPDX-License-Identifier: MIT
#include "dialog_units.h"

#include <QFontMetrics>
#include <cstdlib>

// Measures a font's base units and scales dialog rectangles to whole pixels with them.
QFont DialogFont() {
    QFont font("DejaVu Sans Condensed");
    font.setPixelSize(11);
    return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Of 52 letters, the sum over 26 is twice the average, so adding 1 and halving rounds it: 312
    // gives 12, then 6.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int a, int b, int c) {
    // The 64-bit product cannot overflow; c must not be 0. For -5 * 1 / 2, half is 1, so -6 / 2
    // gives -3.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long rounded = ((product < 0) != (c < 0)) ? product - half * (c < 0 ? -1 : 1)
                                                         : product + half * (c < 0 ? -1 : 1);
    return static_cast<int>(rounded / c);
}

QRect DluToPixels(const QRect& dlu, BaseUnits units) {
    // Position and size round separately: at base x 6, x 1 with width 1 becomes 2 and 2, ending at
    // 4, while x 2 becomes 3.
    return QRect(MulDiv(dlu.x(), units.x, 4), MulDiv(dlu.y(), units.y, 8),
                 MulDiv(dlu.width(), units.x, 4), MulDiv(dlu.height(), units.y, 8));
}
