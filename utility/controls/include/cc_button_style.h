// SPDX-License-Identifier: MIT
// The appearance shared by lamp buttons: the lamp parameters and the lamp strip
// rendered from them, once, for all controls that point to the style. The style is
// owned by whoever embeds it; no control owns or deletes it.
#pragma once

#include <QImage>

#include "lamp_params.h"

class CCButtonStyle {
  public:
    // Reads the button face colour (the palette's) once, for the defaults.
    CCButtonStyle();

    LampParams GetParams() const { return m_params; }
    // Takes the whole block and marks the strip stale; no control is told.
    void SetParams(const LampParams& params);

    // Renders m_bmpLamp from m_params and sets the half-sizes.
    bool RenderLamp();

    // How often the lamp was rendered.
    int renderCount() const { return renderCount_; }

    bool m_bRendered = false;
    int m_nHalfWidth = 0;
    int m_nHalfHeight = 0;
    QImage m_bmpLamp;  // 2n+1 wide, five frames of 2n+1 rows
    LampParams m_params;

  private:
    int renderCount_ = 0;
};
