// SPDX-License-Identifier: MIT
// The X11 display that Qt's windows are on, for what Qt does not tell the window
// manager itself.
#pragma once

#if defined(TARVEXU_HAVE_X11)
// Xlib's own declaration: its header defines macros that Qt's headers must not see.
typedef struct _XDisplay Display;

// Null on another platform.
Display* X11Display();
#endif
