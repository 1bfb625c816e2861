// SPDX-License-Identifier: MIT
#include "modal_frame.h"

#include <QPainter>

namespace {

// One line on each side of `r`: `topLeft` on the top and left, `bottomRight` on the
// bottom and right, which own the corners they share with the others.
void DrawLines(QPainter& painter, const QRect& r, const QColor& topLeft,
               const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace

void ModalFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    const QRect outer = rect();
    DrawLines(painter, outer, p.color(QPalette::Midlight), p.color(QPalette::Shadow));
    DrawLines(painter, outer.adjusted(1, 1, -1, -1), p.color(QPalette::Light),
              p.color(QPalette::Dark));
    DrawLines(painter, outer.adjusted(2, 2, -2, -2), p.color(QPalette::Button),
              p.color(QPalette::Button));
}
