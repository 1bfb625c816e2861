// SPDX-License-Identifier: MIT
// The About box, built from dialog template 100.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* owner);

  protected:
    // Enter ends the dialog as its OK command would; Esc and the close box cancel.
    void keyPressEvent(QKeyEvent* event) override;
    // Before it is mapped: a close box only, and centred over its owner by the outer
    // rectangles.
    void showEvent(QShowEvent* event) override;
};
