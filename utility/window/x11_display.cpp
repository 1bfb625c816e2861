// SPDX-License-Identifier: MIT
#include "x11_display.h"

#if defined(TARVEXU_HAVE_X11)
#include <QGuiApplication>

// Last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

Display* X11Display() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}
#endif
