// SPDX-License-Identifier: MIT
// The lamp selector button: paints itself as one frame of its cached face, which
// holds all five looks (disabled, normal, lit, pressed, hover).
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QRect>

#include "cc_button_style.h"
#include "lamp_params.h"

class CCButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit CCButton(QWidget* parent = nullptr);

    // A null style changes nothing; otherwise the face is rebuilt at the next paint.
    void SetStyle(CCButtonStyle* style);

    // The frame the last paint showed, and how often the face was built.
    int lastFrame() const { return lastFrame_; }
    int faceBuilds() const { return faceBuilds_; }

    bool m_bLit = false;
    QRect m_rcFace;
    QImage m_bmpFace;  // W x 5H, owned
    QFont m_font;      // the caption font, owned
    Colorref m_crText[kFrames] = {0x404040, 0x000000, 0x000000, 0x000000, 0x000000};
    QString m_strCaption;
    bool m_bLatchOnClick = false;
    bool m_bRebuildFace = false;
    CCButtonStyle* m_pStyle = nullptr;  // not owned

    QSize sizeHint() const override { return {25, 31}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // In latch mode a left-button release lights the button before the click is
    // reported, wherever the release happens.
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void CreateFaceBitmap(const QRect& rc);
    void PaintFace();
    void DrawCaptions();

    int lastFrame_ = -1;
    int faceBuilds_ = 0;
};
