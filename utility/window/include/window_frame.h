// SPDX-License-Identifier: MIT
// The outer rectangle of a top-level window: its client area and the frame the
// window manager draws around it. Windows places, sizes and centres windows by the
// outer rectangle; so do these.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame around `window`'s client area. Before the window first shows, the window
// manager is asked for the frame it will give it (X11); without a window manager, or
// where it does not say, there is none.
QMargins FrameMargins(QWidget* window);

// Gives `window` the outer rectangle `outer`, its client area `outer` less `frame`.
void PlaceOuter(QWidget* window, const QRect& outer, const QMargins& frame);

// Centres `window`'s outer rectangle on the primary screen, by integer division
// truncating toward zero.
void CentreOnScreen(QWidget* window);

// Where a window of outer size `outer` goes centred over the outer rectangle `owner`,
// by integer division truncating toward zero, then moved into `workArea` as far as
// it fits there.
QRect CentredOver(const QRect& owner, QSize outer, const QRect& workArea);

// Centres `window`'s outer rectangle over `owner`'s, kept on the owner's screen, as a
// dialog opens over its owner; on the primary screen while the owner does not show.
void CentreOver(QWidget* window, QWidget* owner);
