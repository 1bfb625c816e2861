// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "opened_file.h"

namespace tarvexfile {

// Keeps a descriptor only for a regular file, as checked on the opened file itself, and reads by
// seeking first; otherwise fd_ stays -1.
OpenedFile::OpenedFile(const std::string& path) {
    // Without _O_BINARY, line ends would be translated and byte counts would not match offsets.
    const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return;
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) ::_close(fd_);
}

int64_t OpenedFile::ReadAt(char* into, size_t count, uint64_t offset) const {
    // Seek and read share one file position, so calls on one object must not overlap.
    if (::_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
    // _read returns an int, so a larger count is cut to INT_MAX; the caller sees a short read.
    return ::_read(fd_, into, static_cast<unsigned>(std::min<size_t>(count, INT_MAX)));
}

}  // namespace tarvexfile
