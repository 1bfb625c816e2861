// SPDX-License-Identifier: MIT
#include "tarvex_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "resources.h"

namespace {

// O_NONBLOCK: a FIFO or a device must not hold the program up before it is refused.
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// What is at `path` now, or nothing (errno says why).
bool StatOf(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

bool CTARVEX_48IODoc::OnNewDocument() {
    path_.clear();
    title_ = res::TemplateFields().value(2);  // the new-file name, "TARVEX_48IO"
    return true;
}

bool CTARVEX_48IODoc::OnOpenDocument(const QString& path) {
    // Anything but a regular file is refused before it is opened, and again after,
    // should it have been replaced in between.
    struct stat st {};
    if (!StatOf(path, st) || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | kOpenFlags);
    if (fd < 0) return false;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return false;
    path_ = path;
    title_ = QFileInfo(path).fileName();
    return true;
}

bool CTARVEX_48IODoc::MaySaveAt(const QString& path) {
    struct stat st {};
    if (!StatOf(path, st)) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

CTARVEX_48IODoc::SaveResult CTARVEX_48IODoc::OnSaveDocument(const QString& path) {
    struct stat st {};
    if (StatOf(path, st)) {
        if (!S_ISREG(st.st_mode)) return SaveResult::Failed;
        if (st.st_size != 0) return SaveResult::HoldsData;
    }
    // Never truncated: an empty file already is what saving writes, and a file that
    // gained content meanwhile keeps it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | kOpenFlags, 0666);
    if (fd < 0) return SaveResult::Failed;
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted || !S_ISREG(st.st_mode)) return SaveResult::Failed;
    if (st.st_size != 0) return SaveResult::HoldsData;
    path_ = path;
    title_ = QFileInfo(path).fileName();
    return SaveResult::Saved;
}
