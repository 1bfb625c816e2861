// SPDX-License-Identifier: MIT
// A message box as Windows shows one: a caption with a close box only, centred on the
// screen by its outer rectangle, whether its owner shows yet or not.
#pragma once

#include <QMessageBox>

class MessageBox : public QMessageBox {
    Q_OBJECT
  public:
    MessageBox(Icon icon, const QString& caption, const QString& text, QWidget* owner);

  protected:
    // After the box has taken its size, before it is mapped.
    void showEvent(QShowEvent* event) override;
};
