#include "pci_ids.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace tarvexreg {
namespace {

bool Hex4(std::string_view line, size_t at, uint16_t& value) {
    if (line.size() < at + 4) return false;
    value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = line[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        value = static_cast<uint16_t>(value << 4 | d);
    }
    return true;
}

// The name after the ID and its two spaces.
std::string NameAt(std::string_view line, size_t at) {
    size_t start = at;
    while (start < line.size() && line[start] == ' ') ++start;
    return std::string(line.substr(start));
}

#if defined(_WIN32)
// The whole file, read into memory: Windows has no mmap.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string_view text() const { return text_; }

  private:
    std::string text_;
};
#else
// The whole file, mapped read-only; unmapped with its owner.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p =
                ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const char*>(p);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {data_ != nullptr ? data_ : "", size_}; }

  private:
    const char* data_ = nullptr;
    size_t size_ = 0;
};
#endif

}  // namespace

PciIds PciIds::Load(const std::string& path, const std::set<DeviceKey>& wanted) {
    PciIds ids;
    if (wanted.empty()) return ids;
    std::unique_ptr<MappedFile> file;
    for (const std::string& candidate :
         path.empty()
             ? std::vector<std::string>{"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}
             : std::vector<std::string>{path}) {
        file = std::make_unique<MappedFile>(candidate);
        if (!file->text().empty()) break;
    }
    const std::string_view text = file->text();
    std::set<uint16_t> vendors;
    for (const DeviceKey key : wanted) vendors.insert(static_cast<uint16_t>(key >> 16));

    // Vendor lines start at the margin, their devices one tab in; the class list
    // that ends the vendors starts with "C ".
    uint16_t vendor = 0;
    bool inWanted = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'C' && line.size() > 1 && line[1] == ' ') break;
        uint16_t id;
        if (line[0] != '\t') {
            inWanted = Hex4(line, 0, id) && vendors.count(id) != 0;
            if (inWanted) {
                vendor = id;
                ids.vendors_[vendor] = NameAt(line, 4);
            }
        } else if (inWanted && line.size() > 1 && line[1] != '\t' && Hex4(line, 1, id) &&
                   wanted.count(Key(vendor, id)) != 0) {
            ids.devices_[Key(vendor, id)] = NameAt(line, 5);
        }
    }
    return ids;
}

std::string PciIds::Name(uint16_t vendorId, uint16_t deviceId) const {
    char text[32];
    const auto vendor = vendors_.find(vendorId);
    if (vendor == vendors_.end()) {
        std::snprintf(text, sizeof text, "Device %04x:%04x", vendorId, deviceId);
        return text;
    }
    const auto device = devices_.find(Key(vendorId, deviceId));
    if (device != devices_.end()) return vendor->second + " " + device->second;
    std::snprintf(text, sizeof text, " Device %04x", deviceId);
    return vendor->second + text;
}

}  // namespace tarvexreg
