// The document the single-document shell needs: it holds no data. Opening reads
// nothing from the file and saving writes an empty file.
#pragma once

#include <QString>

class CTARVEX_48IODoc {
  public:
    // A new, untitled document.
    bool OnNewDocument();
    // Opens `path` for reading and reads nothing; false when it cannot be opened.
    bool OnOpenDocument(const QString& path);
    // Writes an empty file at `path`; false when it cannot be written.
    bool OnSaveDocument(const QString& path);

    const QString& path() const { return path_; }
    const QString& title() const { return title_; }
    // Never true: nothing changes the document.
    bool IsModified() const { return false; }

  private:
    QString path_;
    QString title_;
};
