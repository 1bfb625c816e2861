// SPDX-License-Identifier: MIT
// The document the single-document shell needs: it holds no data. Opening reads
// nothing from the file, and saving leaves an empty file. Only regular files on a
// disk are opened, and a file with content is never emptied.
#pragma once

#include <string>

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
    bool OnOpenDocument(const std::wstring& path);
    // Saves the empty document at `path`: creates the file, or leaves it as it is when
    // it is empty already.
    SaveResult OnSaveDocument(const std::wstring& path);

    // Whether saving at `path` destroys nothing: no file is there, or an empty one, as
    // this program writes them.
    static bool MaySaveAt(const std::wstring& path);

    const std::wstring& path() const { return path_; }
    const std::wstring& title() const { return title_; }

  private:
    std::wstring path_;
    std::wstring title_;
};
