// SPDX-License-Identifier: MIT
#include "about_dlg.h"

#include <QKeyEvent>

#include "form_builder.h"
#include "resources.h"
#include "window_buttons.h"
#include "window_frame.h"

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
    const DialogTemplate& t = res::AboutBoxTemplate();
    setWindowTitle(t.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SizeToTemplate(this, t);
    BuildControls(this, t, res::AppIcon());
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // Key_Enter is the keypad's key; keys other than these two go to QDialog, which rejects the
    // dialog on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    AskForCaptionButtons(this, CaptionButtons::Close);
    CentreOver(this, parentWidget());
}
