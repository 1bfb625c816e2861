// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "opened_file.h"

namespace tarvexfile {

// Keeps a descriptor only when fstat on it shows a regular file, then reads by offset; otherwise
// fd_ stays -1 and the destructor closes nothing.
OpenedFile::OpenedFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t OpenedFile::ReadAt(char* into, size_t count, uint64_t offset) const {
    while (true) {
        const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(offset));
        // A read interrupted by a signal before it got data is simply repeated.
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace tarvexfile
