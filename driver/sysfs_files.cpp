// SPDX-License-Identifier: MIT
#include "sysfs_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zyndrvx {

RegularFile OpenRegular(const std::string& path, int flags) {
    RegularFile file;
    file.fd = UniqueFd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    if (!file.fd.valid()) {
        file.error = errno;
        return file;
    }
    struct stat st {};
    // Asks the descriptor, not the path, so the answer is about the very file that is read later.
    if (::fstat(file.fd.get(), &st) != 0) {
        file.error = errno;
        file.fd.reset();
    } else if (!S_ISREG(st.st_mode)) {
        file.notRegular = true;
        file.fd.reset();
    } else {
        file.size = static_cast<uint64_t>(st.st_size);
    }
    return file;
}

std::optional<std::string> ReadRegular(const std::string& path, size_t most) {
    const RegularFile file = OpenRegular(path, O_RDONLY);
    if (!file.fd.valid()) return std::nullopt;
    std::string text(most, '\0');
    ssize_t n;
    do {
        n = ::pread(file.fd.get(), text.data(), most, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    // An empty file gives an empty string, not none.
    text.resize(static_cast<size_t>(n));
    return text;
}

}  // namespace zyndrvx
