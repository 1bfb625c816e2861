// SPDX-License-Identifier: MIT
#include "screenshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace {

// O_NONBLOCK: a FIFO must not hold the program up before it is refused.
constexpr int kOpenFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

QString ErrnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

ScreenshotFile::~ScreenshotFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !written_) ::unlink(QFile::encodeName(path_).constData());
}

bool ScreenshotFile::Open(const QString& path, QString& why) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (suffix.isEmpty() || !formats.contains(suffix.toLatin1())) {
        QStringList names;
        for (const QByteArray& f : formats) names << QString::fromLatin1(f);
        why = (suffix.isEmpty() ? QString("its name has no suffix to pick an image format by")
                                : QString("no image format is named \"%1\"").arg(suffix)) +
              " (the formats: " + names.join(", ") + ")";
        return false;
    }
    // Anything but a regular file is refused before it is opened (a FIFO would say
    // only "No such device or address"), and again after.
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        return false;
    }
    // Made only when it is not there, so that only a file this run made is removed.
    path_ = path;
    fd_ = ::open(name.constData(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(name.constData(), kOpenFlags);
    if (fd_ < 0) {
        why = ErrnoText();
        return false;
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    format_ = suffix.toLatin1();
    return true;
}

bool ScreenshotFile::Write(const QImage& picture, QString& why) {
    if (::ftruncate(fd_, 0) != 0) {
        why = ErrnoText();
        return false;
    }
    QFile file;
    if (!file.open(fd_, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        why = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format_);
    if (!writer.write(picture)) {
        why = writer.errorString();
        return false;
    }
    if (!file.flush()) {
        why = file.errorString();
        return false;
    }
    file.close();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        why = ErrnoText();
        return false;
    }
    written_ = true;
    return true;
}
