// SPDX-License-Identifier: MIT
// A list box whose double click is reported wherever it lands, also below the last
// line, not only on lines as QListWidget reports it.
#pragma once

#include <QListWidget>

class ListBox : public QListWidget {
    Q_OBJECT
  public:
    using QListWidget::QListWidget;

  signals:
    void doubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
