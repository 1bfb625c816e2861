// SPDX-License-Identifier: MIT
#include "vcd_writer.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace tarvex {

bool VcdWriter::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    error_ = file_ != nullptr ? 0 : errno;
    return file_ != nullptr;
}

VcdWriter::~VcdWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

bool VcdWriter::Flushed() {
    if (std::fflush(file_) == 0 && std::ferror(file_) == 0) return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
}

bool VcdWriter::Close() {
    std::FILE* file = file_;
    // Cleared before fclose, which ends the stream even when it fails, so that neither the
    // destructor nor a second Close closes it again.
    file_ = nullptr;
    if (file == nullptr || std::fclose(file) == 0) return true;
    error_ = errno;
    return false;
}

const char* VcdWriter::Error() const {
    return std::strerror(error_);
}

int VcdWriter::AddSignal(const std::string& scope, const std::string& name, uint8_t initial) {
    // Identifier codes are printable characters from '!' on, two of them past 94.
    const int index = static_cast<int>(signals_.size());
    // Index 93 gives "~"; index 94 wraps to "!" and gains a second character, 94 / 94 = 1 past
    // '!', giving "!\"".
    std::string code(1, static_cast<char>('!' + index % 94));
    if (index >= 94) code += static_cast<char>('!' + index / 94);
    signals_.push_back({scope, name, code, initial});
    return index;
}

void VcdWriter::Value(const Signal& s) {
    char bits[9];
    // Most significant bit first: 5 becomes 00000101.
    for (int i = 0; i < 8; ++i) bits[i] = ((s.value >> (7 - i)) & 1) != 0 ? '1' : '0';
    bits[8] = '\0';
    std::fprintf(file_, "b%s %s\n", bits, s.code.c_str());
}

bool VcdWriter::Start() {
    if (file_ == nullptr) return false;
    const std::time_t now = std::time(nullptr);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(file_, "$date %s $end\n$version tarvex $end\n$timescale 1 ns $end\n", date);
    std::string scope;
    for (const Signal& s : signals_) {
        // Only neighbours share a module block, so signals of one scope should be added one after
        // another; a scope that returns later is opened again.
        if (s.scope != scope) {
            if (!scope.empty()) std::fprintf(file_, "$upscope $end\n");
            scope = s.scope;
            std::fprintf(file_, "$scope module %s $end\n", scope.c_str());
        }
        std::fprintf(file_, "$var wire 8 %s %s $end\n", s.code.c_str(), s.name.c_str());
    }
    if (!scope.empty()) std::fprintf(file_, "$upscope $end\n");
    std::fprintf(file_, "$enddefinitions $end\n#0\n$dumpvars\n");
    for (const Signal& s : signals_) Value(s);
    std::fprintf(file_, "$end\n");
    lastTime_ = 0;
    return Flushed();
}

bool VcdWriter::Change(uint64_t timeNs, int signal, uint8_t value) {
    if (file_ == nullptr || signal < 0 || static_cast<size_t>(signal) >= signals_.size())
        return false;
    Signal& s = signals_[static_cast<size_t>(signal)];
    if (s.value == value) return true;
    s.value = value;
    // Changes at the same time share one time line. Start has written #0 and set lastTime_ to 0,
    // so a change at 0 adds none.
    if (timeNs != lastTime_)
        std::fprintf(file_, "#%llu\n", static_cast<unsigned long long>(timeNs));
    lastTime_ = timeNs;
    Value(s);
    return Flushed();
}

}  // namespace tarvex
