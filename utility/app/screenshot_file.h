// SPDX-License-Identifier: MIT
// The file a screenshot run writes its picture to. It is opened before the start-up,
// so that a name that cannot be written fails at once, and a file it made is removed
// again when the run ends without the picture in it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class ScreenshotFile {
  public:
    ScreenshotFile() = default;
    ~ScreenshotFile();
    ScreenshotFile(const ScreenshotFile&) = delete;
    ScreenshotFile& operator=(const ScreenshotFile&) = delete;

    // Opens `path` for the picture, in the image format its suffix names; false, and
    // `why` says why, when it cannot be written.
    bool Open(const QString& path, QString& why);
    // Writes `picture` over what the opened file held; false, and `why` says why, when
    // it fails.
    bool Write(const QImage& picture, QString& why);

  private:
    QString path_;
    QByteArray format_;
    int fd_ = -1;
    bool created_ = false;
    bool written_ = false;
};
