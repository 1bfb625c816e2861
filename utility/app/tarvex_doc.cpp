#include "tarvex_doc.h"

#include <QFile>
#include <QFileInfo>

#include "resources.h"

bool CTARVEX_48IODoc::OnNewDocument() {
    path_.clear();
    title_ = res::TemplateFields().value(2);  // the new-file name, "TARVEX_48IO"
    return true;
}

bool CTARVEX_48IODoc::OnOpenDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    path_ = path;
    title_ = QFileInfo(path).fileName();
    return true;
}

bool CTARVEX_48IODoc::OnSaveDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    path_ = path;
    title_ = QFileInfo(path).fileName();
    return true;
}
