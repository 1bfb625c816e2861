// SPDX-License-Identifier: MIT
#include "whole_file.h"

#include <algorithm>

#include "opened_file.h"

namespace tarvexfile {

WholeFile ReadWholeFile(const std::string& path, size_t limit, std::string& bytes) {
    const OpenedFile file(path);
    if (!file.isOpen()) return WholeFile::NotOpened;
    if (file.size() > limit) return WholeFile::TooLarge;
    // One byte more than the size shows a file that grew; the buffer then grows
    // with it, up to one byte past the limit.
    std::string out(static_cast<size_t>(file.size()) + 1, '\0');
    size_t got = 0;
    while (true) {
        if (got == out.size()) {
            if (got > limit) return WholeFile::TooLarge;
            out.resize(std::min(2 * out.size(), limit + 1));
        }
        const int64_t n = file.ReadAt(out.data() + got, out.size() - got, got);
        if (n < 0) return WholeFile::ReadFailed;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    bytes = std::move(out);
    return WholeFile::Read;
}

}  // namespace tarvexfile
