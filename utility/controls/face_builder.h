// SPDX-License-Identifier: MIT
// A control's face from the lamp strip: five frames of W x H, each a nine-slice
// scaling of the matching lamp frame (corners from its quarters, sides from its
// middle row and column, the middle from its centre pixel).
#pragma once

#include <QImage>

// The corner size: the smaller of the lamp's half-width, W / 2 and H / 2.
int CornerSize(int halfWidth, int width, int height);

// Draws the five face frames into `face` (W wide, 5 x H high); a corner smaller than
// the lamp's quarter is sampled from it by nearest pixel.
void PaintFaceFrames(QImage& face, const QImage& lamp, int halfWidth, int halfHeight, int width,
                     int height);
