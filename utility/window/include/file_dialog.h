// SPDX-License-Identifier: MIT
// The file dialogs, as the framework opens them: over their owner, centred on it by
// the outer rectangles.
#pragma once

#include <QFileDialog>

class FileDialog : public QFileDialog {
    Q_OBJECT
  public:
    // The file to open, an existing one, or empty when cancelled.
    static QString OpenFileName(QWidget* owner, const QString& caption, const QString& filter);
    // The file to save to, `proposed` at first, or empty when cancelled; choosing an
    // existing file asks first.
    static QString SaveFileName(QWidget* owner, const QString& caption, const QString& proposed,
                                const QString& filter);

  protected:
    // After the dialog has taken its size, before it is mapped.
    void showEvent(QShowEvent* event) override;

  private:
    FileDialog(QWidget* owner, const QString& caption, const QString& filter);
    QString Run();
};
