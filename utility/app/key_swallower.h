// SPDX-License-Identifier: MIT
// The accelerator table's edit and pane keys have no command in this program, so the
// frame takes them before its controls see them: they have no effect, also while a
// text box has the focus. QShortcut cannot win against a text box; an event filter
// on the whole application can.
#pragma once

#include <QObject>

class QWidget;

class KeySwallower : public QObject {
  public:
    KeySwallower(QWidget* frame, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* frame_;
};
