// SPDX-License-Identifier: MIT
#include "window_buttons.h"

#include <QWidget>

#include "x11_display.h"

#if defined(TARVEXU_HAVE_X11)
#include <X11/Xlib.h>
#endif

void AskForCaptionButtons(QWidget* window, CaptionButtons buttons) {
#if defined(TARVEXU_HAVE_X11)
    Display* display = X11Display();
    if (display == nullptr) return;
    // The Motif window manager hints: flags, functions, decorations, input mode, status.
    constexpr long kFunctions = 1, kDecorations = 2;
    constexpr long kMove = 4, kMinimise = 8, kClose = 32;
    constexpr long kBorder = 2, kTitle = 8, kMenu = 16, kMinimiseBox = 32;
    const bool minimise = buttons == CaptionButtons::MinimiseAndClose;
    const long hints[5] = {
        kFunctions | kDecorations,
        kMove | kClose | (minimise ? kMinimise : 0),
        kBorder | kTitle | kMenu | (minimise ? kMinimiseBox : 0),
        0,
        0,
    };
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, static_cast<Window>(window->winId()), motif, motif, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(display);
#else
    (void)window;
    (void)buttons;
#endif
}
