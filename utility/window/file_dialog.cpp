// SPDX-License-Identifier: MIT
#include "file_dialog.h"

#include "window_frame.h"

FileDialog::FileDialog(QWidget* owner, const QString& caption, const QString& filter)
    : QFileDialog(owner, caption, QString(), filter) {
    setOption(QFileDialog::DontUseNativeDialog);
}

QString FileDialog::Run() {
    return exec() == QDialog::Accepted && !selectedFiles().isEmpty() ? selectedFiles().first()
                                                                     : QString();
}

QString FileDialog::OpenFileName(QWidget* owner, const QString& caption, const QString& filter) {
    FileDialog dialog(owner, caption, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.Run();
}

QString FileDialog::SaveFileName(QWidget* owner, const QString& caption, const QString& proposed,
                                 const QString& filter) {
    FileDialog dialog(owner, caption, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposed);
    return dialog.Run();
}

void FileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    CentreOver(this, parentWidget());
}
