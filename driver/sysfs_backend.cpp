// SPDX-License-Identifier: MIT
// The real Linux backend: configuration reads from /sys/bus/pci/devices/*/config and
// register windows mapped from the resourceN file of the memory BAR that holds them.
// Arbitrary physical memory is never mapped. A function whose config file this user
// may not read is served as far as the attributes every user may read give its
// header, as lspci lists it; every other register fails for that reason.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends.h"
#include "failure.h"
#include "pci_config_space.h"
#include "sysfs_bars.h"
#include "sysfs_files.h"
#include "sysfs_header.h"
#include "sysfs_registry.h"
#include "unique_fd.h"
#include "zyndrvx_backend.h"
#include "zyndrvx_backend_registry.h"

namespace zyndrvx {
namespace {

// An open config file and a copy of what was read of its first 256 bytes (as many
// as the caller may read). The hypervisor or chipset serves configuration space a
// dword at a time, and one read of many costs as much as its dwords one by one, so
// each register is read once, and only when asked for: the 64-byte header at the
// first read of the phase below it (all that a scan of the headers reads, as
// lspci -n does), the rest of the 256 bytes in one read at the first read past it.
struct ConfigFile {
    UniqueFd fd;
    uint64_t size = 0;
    std::string path;
    std::array<uint8_t, PCICFG_SPACE_SIZE> copy{};
    size_t copied = 0;  // bytes of `copy` read
    size_t tried = 0;   // bytes of `copy` asked of the file; past `copied` it gave none
    // A file this user may not read: why, and what the attributes give instead.
    std::string unreadable;
    std::optional<AttributeHeader> attributes;
};

// One mmap of a resourceN file; never unmapped, so pointers handed out stay valid.
struct Mapping {
    std::string path;
    uint64_t fileOffset;
    uint64_t length;
    uint8_t* base;
};

struct State {
    std::string root;  // without a trailing '/'; "" stands for "/"
    std::string pciIds;
    std::string startError;  // why the tree cannot be used; "" when it can
    Failure failure;         // why the last call failed
    std::unordered_map<uint32_t, ConfigFile> configFiles;  // key: bus << 8 | devfn
    // The functions listed, taken at the first configuration read of the phase: a
    // scan asks at every address of a bus, and most of them hold no function.
    bool listTaken = false;
    std::optional<std::vector<uint16_t>> listed;  // none: the folder could not be read
    std::vector<Mapping> mappings;
    std::optional<tarvexreg::Registry> registry;  // made at the first registry call
};

State& S() {
    static State state;
    return state;
}

std::string DevicesDir() {
    return S().root + "/sys/bus/pci/devices";
}

std::string FunctionName(uint8_t bus, uint8_t device, uint8_t function) {
    char name[16];
    std::snprintf(name, sizeof name, "0000:%02x:%02x.%x", bus, device, function);
    return name;
}

void CloseConfigFiles() {
    S().configFiles.clear();
    S().listTaken = false;
    S().listed.reset();
}

int Start(const ZynDrvXBackendSettings* settings) {
    CloseConfigFiles();
    S().root = settings->root;
    S().pciIds = settings->pciIds;
    S().registry.reset();
    S().startError.clear();

    struct stat st {};
    const std::string dir = DevicesDir();
    if (::stat(dir.c_str(), &st) != 0)
        S().failure.FailErrno(errno, "no PCI bus: cannot open %s (is sysfs mounted?)", dir.c_str());
    else if (!S_ISDIR(st.st_mode))
        S().failure.Fail("no PCI bus: %s is not a folder", dir.c_str());
    else
        return 1;
    S().startError = S().failure.text();
    return 0;
}

// Every later call fails for the reason the start failed, rather than for a symptom.
bool Started() {
    return S().startError.empty() || S().failure.Fail("%s", S().startError.c_str());
}

// The functions of domain 0 that the kernel lists, whichever bus they sit on, as
// bus << 8 | devfn, ascending; none when the folder cannot be read.
std::optional<std::vector<uint16_t>> ListFunctions() {
    DIR* dir = ::opendir(DevicesDir().c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<uint16_t> listed;
    while (const dirent* entry = ::readdir(dir)) {
        unsigned bus, device, function;
        char end;
        if (std::sscanf(entry->d_name, "0000:%2x:%2x.%1x%c", &bus, &device, &function, &end) == 3 &&
            device <= 31 && function <= 7)
            listed.push_back(static_cast<uint16_t>(bus << 8 | device << 3 | function));
    }
    ::closedir(dir);
    std::sort(listed.begin(), listed.end());
    return listed;
}

// Whether the kernel lists no function at `key` (bus << 8 | devfn); a listing that
// cannot be read leaves it to the open to tell.
bool NotListed(uint16_t key) {
    if (!S().listTaken) {
        S().listed = ListFunctions();
        S().listTaken = true;
    }
    return S().listed && !std::binary_search(S().listed->begin(), S().listed->end(), key);
}

// Reads the part of the copy that ends at `end` (cut to the file), unless an earlier
// part came short: bytes the file did not give then are read one by one as asked.
void CopyUpTo(ConfigFile& file, size_t end) {
    end = static_cast<size_t>(std::min<uint64_t>(file.size, end));
    if (file.tried >= end || file.copied != file.tried) return;
    ssize_t n;
    do {
        n = ::pread(file.fd.get(), file.copy.data() + file.copied, end - file.copied,
                    static_cast<off_t>(file.copied));
    } while (n < 0 && errno == EINTR);
    file.tried = end;
    if (n > 0) file.copied += static_cast<size_t>(n);
}

// Whether the kernel lists another function of the device at `key`.
bool OthersListed(uint16_t key) {
    return S().listed && std::any_of(S().listed->begin(), S().listed->end(),
                                     [key](uint16_t k) { return k >> 3 == key >> 3 && k != key; });
}

// The function whose config file this user may not read, from its attributes; or
// null and why, when not even its IDs can be read.
ConfigFile* ServeAttributes(uint16_t key, const std::string& name, int err, ConfigFile file) {
    file.unreadable = "cannot read " + file.path +
                      (err == EACCES ? ": permission denied" : ": operation not permitted");
    file.attributes = HeaderFromAttributes(DevicesDir() + "/" + name,
                                           static_cast<uint8_t>(key >> 8), OthersListed(key));
    if (!file.attributes) {
        S().failure.Fail("%s", file.unreadable.c_str());
        return nullptr;
    }
    return &S().configFiles.emplace(key, std::move(file)).first->second;
}

ConfigFile* OpenConfig(uint8_t bus, uint8_t device, uint8_t function) {
    const uint16_t key = static_cast<uint16_t>(bus << 8 | device << 3 | function);
    auto& files = S().configFiles;
    if (auto it = files.find(key); it != files.end()) return &it->second;

    const std::string name = FunctionName(bus, device, function);
    ConfigFile file;
    file.path = DevicesDir() + "/" + name + "/config";
    // An address the kernel lists no function at has no config file to look for.
    RegularFile opened;
    if (NotListed(key))
        opened.error = ENOENT;
    else
        opened = OpenRegular(file.path, O_RDONLY);
    if (opened.notRegular) {
        S().failure.Fail("%s is not a regular file: it is not the configuration space of %s",
                         file.path.c_str(), name.c_str());
        return nullptr;
    }
    file.fd = std::move(opened.fd);
    if (!file.fd.valid()) {
        const int err = opened.error;
        if (err == ENOENT)
            S().failure.FailNoFunction("no PCI function %s (%s does not exist)", name.c_str(),
                                       file.path.c_str());
        else if (err == EACCES || err == EPERM)
            return ServeAttributes(key, name, err, std::move(file));
        else
            S().failure.FailErrno(err, "cannot open %s", file.path.c_str());
        return nullptr;
    }
    file.size = opened.size;
    return &files.emplace(key, std::move(file)).first->second;
}

bool ReadConfig(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value) {
    if (device > 31 || function > 7)
        return S().failure.Fail(
            "no PCI function %02x:%02x.%x: devices run from 0 to 31, functions from 0 to 7", bus,
            device, function);
    if (offset % 4 != 0)
        return S().failure.Fail("configuration offset 0x%x is not a multiple of 4", offset);
    if (!Started()) return false;
    ConfigFile* file = OpenConfig(bus, device, function);
    if (file == nullptr) return false;
    if (file->attributes) {
        if (!file->attributes->Knows(offset))
            return S().failure.Fail("%s", file->unreadable.c_str());
        *value = file->attributes->dwords[offset / 4];
        return true;
    }
    if (uint64_t{offset} + 4 > file->size)
        return S().failure.Fail("configuration offset 0x%x is beyond the end of %s (%" PRIu64
                                " bytes)",
                                offset, file->path.c_str(), file->size);

    CopyUpTo(*file, offset < PCICFG_HEADER_SIZE ? PCICFG_HEADER_SIZE : file->copy.size());
    uint8_t bytes[4];
    ssize_t n = 4;
    if (uint64_t{offset} + 4 <= file->copied) {
        std::copy_n(file->copy.begin() + offset, 4, bytes);
    } else {
        do {
            n = ::pread(file->fd.get(), bytes, sizeof bytes, offset);
        } while (n < 0 && errno == EINTR);
    }
    if (n < 0)
        return S().failure.FailErrno(errno, "cannot read %s at offset 0x%x", file->path.c_str(),
                                     offset);
    if (n < 4) {
        if (n == 0 && offset >= PCICFG_HEADER_SIZE && ::geteuid() != 0)
            return S().failure.Fail(
                "%s: without root the kernel shows only the first 64 bytes of "
                "configuration space (read at offset 0x%x)",
                file->path.c_str(), offset);
        return S().failure.Fail("short read of %s at offset 0x%x: %zd of 4 bytes",
                                file->path.c_str(), offset, n);
    }
    *value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
             uint32_t{bytes[3]} << 24;
    return true;
}

int ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset, uint32_t* value) {
    if (ReadConfig(bus, device, function, offset, value)) return ZYNDRVX_BACKEND_READ;
    return S().failure.noFunction() ? ZYNDRVX_BACKEND_NO_FUNCTION : ZYNDRVX_BACKEND_FAILED;
}

bool KernelLockedDown() {
    const std::string modes =
        ReadRegular(S().root + "/sys/kernel/security/lockdown", 256).value_or("");
    return modes.find("[integrity]") != std::string::npos ||
           modes.find("[confidentiality]") != std::string::npos;
}

// Where a window lies in the resourceN file of its BAR, in whole pages: the file maps
// from the start of the page that holds the BAR, so a BAR that is not page aligned
// starts at its page offset inside the file.
struct FileSpan {
    uint64_t page;
    uint64_t offset;  // of the first page, in the file
    uint64_t length;
    uint64_t inPage;  // of the window, in its first page
};

FileSpan SpanInFile(const Bar& bar, uint64_t physAddr, uint64_t length) {
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t pageMask = ~(page - 1);
    const uint64_t mapStart = physAddr & pageMask;
    const uint64_t inPage = physAddr - mapStart;
    return {page, mapStart - (bar.start & pageMask), (inPage + length + page - 1) & pageMask,
            inPage};
}

std::string ResourcePath(const Bar& bar) {
    return DevicesDir() + "/" + bar.device + "/resource" + std::to_string(bar.index);
}

// A mapping made before that holds the span, at the span's first page; or null.
uint8_t* MappedBefore(const std::string& path, const FileSpan& span) {
    for (const Mapping& m : S().mappings)
        if (m.path == path && m.fileOffset <= span.offset &&
            span.offset + span.length <= m.fileOffset + m.length)
            return m.base + (span.offset - m.fileOffset);
    return nullptr;
}

// The resourceN file open for reading and writing, or no descriptor and why.
RegularFile OpenResource(const std::string& path, const Bar& bar) {
    RegularFile file = OpenRegular(path, O_RDWR);
    if (file.notRegular) {
        S().failure.Fail("%s is not a regular file: it is not the kernel's mapping of BAR%d of %s",
                         path.c_str(), bar.index, bar.device.c_str());
    } else if (!file.fd.valid()) {
        const int err = file.error;
        if (err == EACCES)
            S().failure.Fail(
                "permission denied opening %s: mapping a BAR needs root, or membership of the "
                "group that the udev rule gives the card",
                path.c_str());
        else if (err == ENOENT)
            S().failure.Fail("%s does not exist: the kernel offers no mapping of BAR%d of %s",
                             path.c_str(), bar.index, bar.device.c_str());
        else
            S().failure.FailErrno(err, "cannot open %s", path.c_str());
    }
    return file;
}

// Whether the file reaches to the end of the span (in whole pages, as it is mapped).
bool HoldsSpan(const RegularFile& file, const std::string& path, const FileSpan& span,
               uint64_t physAddr, uint64_t length) {
    const uint64_t fileSpan = (file.size + span.page - 1) & ~(span.page - 1);
    return span.offset + span.length <= fileSpan ||
           S().failure.Fail("%s holds %" PRIu64 " bytes, too few for window 0x%" PRIx64
                            "-0x%" PRIx64,
                            path.c_str(), file.size, physAddr, physAddr + (length - 1));
}

// The span mapped shared and kept, at its first page; or null and why.
uint8_t* MapSpan(const UniqueFd& fd, const std::string& path, const FileSpan& span) {
    void* base = ::mmap(nullptr, span.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(),
                        static_cast<off_t>(span.offset));
    if (base == MAP_FAILED) {
        const int err = errno;
        if (err == EPERM && KernelLockedDown())
            S().failure.Fail(
                "cannot map %s: the kernel is locked down and refuses to map PCI BARs from "
                "user space, even to root",
                path.c_str());
        else if (err == EPERM)
            S().failure.Fail("cannot map %s: operation not permitted (is the kernel locked down?)",
                             path.c_str());
        else if (err == EINVAL)
            S().failure.Fail(
                "cannot map %s: the kernel refused the mapping (a driver may hold the BAR "
                "exclusively)",
                path.c_str());
        else
            S().failure.FailErrno(err, "cannot map %s", path.c_str());
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(base);
    S().mappings.push_back({path, span.offset, span.length, bytes});
    return bytes;
}

// The window from the resourceN file of the one memory BAR that holds it whole.
uint8_t* Map(uint64_t length, uint64_t physAddr) {
    if (!Started()) return nullptr;
    const std::optional<Bar> bar =
        FindWindowBar(DevicesDir(), physAddr, physAddr + (length - 1), S().failure);
    if (!bar) return nullptr;
    const std::string path = ResourcePath(*bar);
    const FileSpan span = SpanInFile(*bar, physAddr, length);
    uint8_t* base = MappedBefore(path, span);
    if (base == nullptr) {
        const RegularFile file = OpenResource(path, *bar);
        if (!file.fd.valid() || !HoldsSpan(file, path, span, physAddr, length)) return nullptr;
        base = MapSpan(file.fd, path, span);
    }
    return base != nullptr ? base + span.inPage : nullptr;
}

// The host bridges of domain 0 that the kernel lists as /sys/devices/pci0000:BB.
std::vector<uint8_t> ListRootBuses() {
    std::vector<uint8_t> roots;
    if (DIR* dir = ::opendir((S().root + "/sys/devices").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            unsigned bus;
            char end;
            if (std::sscanf(entry->d_name, "pci0000:%2x%c", &bus, &end) == 1)
                roots.push_back(static_cast<uint8_t>(bus));
        }
        ::closedir(dir);
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    if (roots.empty()) roots.push_back(0);
    return roots;
}

// As many of `listed` as there is room for; how many there are.
template <typename T>
uint32_t Copy(const std::vector<T>& listed, T* out, uint32_t capacity) {
    std::copy_n(listed.begin(), std::min<size_t>(listed.size(), capacity), out);
    return static_cast<uint32_t>(listed.size());
}

uint32_t RootBuses(uint8_t* buses, uint32_t capacity) {
    return Copy(ListRootBuses(), buses, capacity);
}

uint32_t Functions(uint16_t* functions, uint32_t capacity) {
    return Copy(ListFunctions().value_or(std::vector<uint16_t>{}), functions, capacity);
}

// Linux takes the registry layout of Vista and later, so it reports that family:
// 6.2, build 9200, NT platform, the version Windows reports to programs that
// declare no newer one.
int Version(ZynDrvXOsVersion* version) {
    version->major = 6;
    version->minor = 2;
    version->build = 9200;
    version->platformId = 2;
    return 1;
}

const tarvexreg::Registry& Registry() {
    if (!S().registry) {
        ZynDrvXOsVersion version{};
        Version(&version);
        S().registry =
            SysfsRegistry(DevicesDir(), tarvexreg::LayoutForVersion(version.major), S().pciIds);
    }
    return *S().registry;
}

int RegOpenKey(uint32_t root, const ZynDrvXChar* path, ZynDrvXRegKey* key) {
    return InMemoryOpenKey(Registry(), root, path, key);
}

const char* LastFailure() {
    return S().failure.text().c_str();
}

}  // namespace

const ZynDrvXBackend kSysfsBackend = {
    ZYNDRVX_BACKEND_VERSION,
    "sysfs",
    Start,
    ConfigRead,
    CloseConfigFiles,
    Map,
    CloseConfigFiles,
    RootBuses,
    Functions,
    Version,
    RegOpenKey,
    InMemoryEnumKey,
    InMemoryQueryInfoKey,
    InMemoryEnumValue,
    LastFailure,
};

}  // namespace zyndrvx
