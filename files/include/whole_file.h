// SPDX-License-Identifier: MIT
// A regular file read whole into memory, up to a size limit: the size is checked
// on the opened file before anything is read, and a file that changes while it is
// read gives the bytes that could be read, never a signal (it is read, not mapped).
#pragma once

#include <cstddef>
#include <string>

namespace tarvexfile {

enum class WholeFile {
    Read,
    NotOpened,   // missing, unreadable, or not a regular file
    TooLarge,    // more than `limit` bytes, when opened or while it was read
    ReadFailed,  // an error while reading
};

WholeFile ReadWholeFile(const std::string& path, size_t limit, std::string& bytes);

}  // namespace tarvexfile
