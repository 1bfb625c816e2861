// SPDX-License-Identifier: MIT
// Files of the sysfs tree, opened only when they are regular files and never
// blocking: a FIFO or a device put in their place must not hang the layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "unique_fd.h"

namespace zyndrvx {

struct RegularFile {
    UniqueFd fd;
    int error = 0;            // errno of a failed open, else 0
    bool notRegular = false;  // opened, but not a regular file (and closed again)
    uint64_t size = 0;
};

// `flags` as for open(2); O_NONBLOCK and O_CLOEXEC are added.
RegularFile OpenRegular(const std::string& path, int flags);

// Up to `most` bytes from the start of a regular file; none when it cannot be read.
std::optional<std::string> ReadRegular(const std::string& path, size_t most);

}  // namespace zyndrvx
