// SPDX-License-Identifier: MIT
// A regular file opened for reading at given offsets; never mapped, so that a file
// cut short under the reader ends its data there instead of raising a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvexfile {

class OpenedFile {
  public:
    // Opens `path` when it is a regular file; anything else (a FIFO among them) is
    // not waited on and leaves the file closed.
    explicit OpenedFile(const std::string& path);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The size of the opened file when it was opened.
    uint64_t size() const { return size_; }
    // Up to `count` bytes at `offset`: the number read, 0 at the end, -1 on an error.
    int64_t ReadAt(char* into, size_t count, uint64_t offset) const;

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace tarvexfile
