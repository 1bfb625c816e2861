// SPDX-License-Identifier: MIT
#include "message_box.h"

#include "window_buttons.h"
#include "window_frame.h"

MessageBox::MessageBox(Icon icon, const QString& caption, const QString& text, QWidget* owner)
    : QMessageBox(icon, caption, text, QMessageBox::Ok, owner) {}

void MessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    AskForCaptionButtons(this, CaptionButtons::Close);
    CentreOnScreen(this);
}
