// SPDX-License-Identifier: MIT
// The buttons on a top-level window's caption, as the window manager is asked for
// them. Qt tells X11 that every window it frames may be resized and gives it a
// sizing handle (_MOTIF_WM_HINTS), whatever its flags; these windows are fixed in
// size, so they say exactly what they have.
#pragma once

class QWidget;

enum class CaptionButtons {
    MinimiseAndClose,  // the frame: system menu and minimise box
    Close,             // the About box and message boxes: system menu only
};

// Asks the window manager for a caption with a system menu, `buttons`, no maximise
// box and no sizing border, and for moving. Before the window first shows, so that
// it is framed that way from the start.
void AskForCaptionButtons(QWidget* window, CaptionButtons buttons);
