// SPDX-License-Identifier: MIT
// The document the single-document shell needs: it holds no data. Opening reads
// nothing from the file, and saving leaves an empty file. Files are reached without
// blocking, and only regular ones.
#pragma once

#include <QString>

class CTARVEX_48IODoc {
  public:
    enum class SaveResult {
        Saved,
        HoldsData,  // the file has content this program did not write; it is left alone
        Failed,
    };

    // A new, untitled document.
    bool OnNewDocument();
    // Opens `path` for reading and reads nothing; false when it is not a regular file
    // that can be read.
    bool OnOpenDocument(const QString& path);
    // Saves the empty document at `path`: creates the file, or leaves it as it is when
    // it is empty already. A file with content is never emptied.
    SaveResult OnSaveDocument(const QString& path);

    // Whether saving at `path` destroys nothing: no file is there, or an empty one, as
    // this program writes them.
    static bool MaySaveAt(const QString& path);

    const QString& path() const { return path_; }
    const QString& title() const { return title_; }
    // Never true: nothing changes the document.
    bool IsModified() const { return false; }

  private:
    QString path_;
    QString title_;
};
