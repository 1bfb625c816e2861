// SPDX-License-Identifier: MIT
// The dialog frame that WS_EX_DLGMODALFRAME gives a control, as Windows draws it in
// the control's non-client area: a raised edge (EDGE_RAISED: the light and highlight
// colours on the top and left, the dark shadow and shadow colours on the bottom and
// right, outer line first) and a line of the face colour inside it. The forms builder
// puts it around the control's client area, which is that much smaller.
#pragma once

#include <QWidget>

class ModalFrame : public QWidget {
  public:
    // Its width on each side: the raised edge's two lines and the face line.
    static constexpr int kWidth = 3;

    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
