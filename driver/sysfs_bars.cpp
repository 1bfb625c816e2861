// SPDX-License-Identifier: MIT
#include "sysfs_bars.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "failure.h"
#include "pci_bridge_window.h"
#include "pci_config_space.h"
#include "sysfs_files.h"

namespace zyndrvx {
namespace {

// Resource flags of the kernel's resource file.
constexpr uint64_t kResourceIo = 0x100;
constexpr uint64_t kResourceMem = 0x200;
constexpr int kBarCount = 6;  // lines 0-5 of the resource file; line 6 is the ROM

// A BAR register of a function and the memory address it holds.
struct Claim {
    std::string device;
    // For a 64-bit BAR this is the number of its low register, which is also the resource line the
    // kernel uses for it.
    int index;
    uint64_t base;
};

struct Function {
    std::string name;
    std::vector<Bar> assigned;          // the kernel's BARs of this function
    std::optional<std::string> config;  // its header, the part every user may read
};

// Little-endian whatever the host's byte order: bytes 00 00 10 f0 give 0xf0100000. Bytes past the
// end of `config` count as zero.
uint32_t Dword(const std::string& config, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && offset + i < config.size(); ++i)
        v |= uint32_t{static_cast<uint8_t>(config[offset + i])} << (8 * i);
    return v;
}

std::vector<Function> ReadFunctions(const std::string& devicesDir) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(devicesDir.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir promises no order; sorting makes the first match, and so the failure text, the same
    // on every run.
    std::sort(names.begin(), names.end());

    std::vector<Function> functions;
    for (const std::string& name : names) {
        // A function whose header cannot be read stays in the list, so that its assigned BARs
        // still match and the failure can name it.
        Function f{name, {}, ReadRegular(devicesDir + "/" + name + "/config", PCICFG_HEADER_SIZE)};
        const std::optional<std::string> resource =
            ReadRegular(devicesDir + "/" + name + "/resource", 4096);
        size_t at = 0;
        for (int index = 0; resource && index < kBarCount && at < resource->size(); ++index) {
            // Without a final newline find gives npos, which min turns into the end of the text;
            // `at` then passes the size and the loop stops.
            const size_t end = std::min(resource->find('\n', at), resource->size());
            const std::string line = resource->substr(at, end - at);
            at = end + 1;
            Bar bar{name, index, 0, 0, 0};
            // A line that does not parse ends the reading; the BARs before it are kept.
            if (std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64 " %" SCNx64, &bar.start, &bar.end,
                            &bar.flags) != 3)
                break;
            if ((bar.flags & (kResourceIo | kResourceMem)) != 0 && bar.end > bar.start)
                f.assigned.push_back(bar);
        }
        functions.push_back(std::move(f));
    }
    return functions;
}

// How many BAR registers a header of that layout has.
unsigned BarCount(unsigned layout) {
    switch (layout) {
        case PCICFG_HEADER_TYPE_DEVICE:
            return PCICFG_BAR_COUNT;
        case PCICFG_HEADER_TYPE_BRIDGE:
            return PCICFG_BRIDGE_BAR_COUNT;
        case PCICFG_HEADER_TYPE_CARDBUS:
            return PCICFG_CARDBUS_BAR_COUNT;
        // With an unknown layout nothing says which dwords are BARs, so such a function claims
        // nothing.
        default:
            return 0;
    }
}

uint32_t BarRegister(const std::string& config, unsigned k) {
    return Dword(config, PCICFG_BAR0 + PCICFG_BAR_STRIDE * k);
}

// The memory addresses a function's BAR registers hold (64-bit BARs whole).
std::vector<Claim> Claims(const Function& f) {
    std::vector<Claim> claims;
    // A header cut short gives no claims, because Dword would fill missing registers with zeros.
    // The check also keeps the read of the header type byte in bounds.
    if (!f.config || f.config->size() < PCICFG_BAR0 + PCICFG_BAR_COUNT * PCICFG_BAR_STRIDE)
        return claims;
    // The mask drops the multi-function bit, which shares this byte with the layout.
    const unsigned layout =
        static_cast<uint8_t>((*f.config)[PCICFG_HEADER_TYPE]) & PCICFG_HEADER_LAYOUT_MASK;
    const unsigned count = BarCount(layout);
    for (unsigned k = 0; k < count; ++k) {
        // Taken before `k` moves on to the high half, so that it matches Bar::index.
        const int index = static_cast<int>(k);
        const uint32_t low = BarRegister(*f.config, k);
        if ((low & PCICFG_BAR_IO) != 0) continue;
        uint64_t base = low & ~uint64_t{PCICFG_BAR_FLAGS};
        // Low 0xe000000c and high 0x00000001 give 0x1e0000000. The high half is consumed here, or
        // the loop would read it as a BAR of its own; a 64-bit type in the last register has no
        // partner and keeps only its low half.
        if ((low & PCICFG_BAR_TYPE_MASK) == PCICFG_BAR_TYPE_64 && k + 1 < count)
            base |= uint64_t{BarRegister(*f.config, ++k)} << 32;
        // Zero is a register that was never given an address.
        if (base != 0) claims.push_back({f.name, index, base});
    }
    return claims;
}

// The memory BAR the kernel assigned that holds [first, last] whole, or the reason
// there is none.
std::optional<Bar> AssignedBar(const std::vector<Function>& functions, uint64_t first,
                               uint64_t last, Failure& failure) {
    // The first BARs of either kind that hold each end of the window; they serve only to word the
    // failure.
    const Bar* startBar = nullptr;
    const Bar* endBar = nullptr;
    for (const Function& f : functions)
        for (const Bar& bar : f.assigned) {
            // A BAR is one unbroken range, so holding both ends means holding the whole window.
            if (bar.IsMemory() && bar.Holds(first) && bar.Holds(last)) return bar;
            if (startBar == nullptr && bar.Holds(first)) startBar = &bar;
            if (endBar == nullptr && bar.Holds(last)) endBar = &bar;
        }
    // Ports and memory addresses are compared as plain numbers, so a window at 0xe000 can match an
    // I/O BAR at port 0xe000. This case goes first because an I/O BAR may hold both ends, and the
    // texts below would then be untrue.
    if (startBar != nullptr && !startBar->IsMemory()) {
        failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64 " is in I/O BAR%d of %s (ports 0x%" PRIx64
                     "-0x%" PRIx64 "), which cannot be mapped: not inside any memory BAR",
                     first, last, startBar->index, startBar->device.c_str(), startBar->start,
                     startBar->end);
    } else if (startBar != nullptr && endBar != nullptr && endBar != startBar) {
        failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64
                     " spans BAR%d of %s and BAR%d of %s; "
                     "a window must lie inside one memory BAR",
                     first, last, startBar->index, startBar->device.c_str(), endBar->index,
                     endBar->device.c_str());
    } else if (startBar != nullptr) {
        // No BAR holds the last address here: a memory BAR with both ends was returned in the
        // loop.
        failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64
                     " runs past the end of BAR%d of %s (0x%" PRIx64 "-0x%" PRIx64 ")",
                     first, last, startBar->index, startBar->device.c_str(), startBar->start,
                     startBar->end);
    } else {
        // Also the answer when only the last address lies in a BAR.
        failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64
                     " is not inside any memory BAR of any PCI function",
                     first, last);
    }
    return std::nullopt;
}

// Whether a folder name is a PCI function's, "0000:02:02.0": the folders of the
// bridges a function sits behind, in its sysfs device path.
bool IsFunctionName(const std::string& name) {
    static const char kPattern[] = "hhhh:hh:hh.h";
    if (name.size() != sizeof kPattern - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool hex = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
        if (kPattern[i] == 'h' ? !hex : name[i] != kPattern[i]) return false;
    }
    return true;
}

// Every bridge between the bus and the function must forward the BAR to it; the
// first that does not is named, with what it lacks.
bool BridgesForward(const std::string& devicesDir, const Bar& bar, Failure& failure) {
    char* real = ::realpath((devicesDir + "/" + bar.device).c_str(), nullptr);
    if (real == nullptr)
        return failure.Fail(
            "cannot map BAR%d of %s: cannot follow its sysfs folder to the "
            "bridges above it",
            bar.index, bar.device.c_str());
    std::string path = real;
    ::free(real);
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/')) {
        path.resize(slash);
        const std::string name = path.substr(path.rfind('/') + 1);
        if (!IsFunctionName(name)) break;
        const std::optional<std::string> config = ReadRegular(path + "/config", PCICFG_HEADER_SIZE);
        if (!config || config->size() < pcibridge::kHeaderBytes)
            return failure.Fail(
                "cannot map BAR%d of %s: cannot read the configuration space of "
                "the bridge %s above it (%s/%s/config), so whether it forwards memory is unknown",
                bar.index, bar.device.c_str(), name.c_str(), devicesDir.c_str(), name.c_str());
        const auto* bytes = reinterpret_cast<const uint8_t*>(config->data());
        if ((bytes[PCICFG_HEADER_TYPE] & PCICFG_HEADER_LAYOUT_MASK) != PCICFG_HEADER_TYPE_BRIDGE)
            continue;
        const std::string why = pcibridge::NotForwarded(name, bytes, bar.index, bar.start, bar.end);
        if (!why.empty())
            return failure.Fail("cannot map BAR%d of %s: %s", bar.index, bar.device.c_str(),
                                why.c_str());
    }
    return true;
}

}  // namespace

bool Bar::IsMemory() const {
    return (flags & kResourceMem) != 0;
}

std::optional<Bar> FindWindowBar(const std::string& devicesDir, uint64_t first, uint64_t last,
                                 Failure& failure) {
    const std::vector<Function> functions = ReadFunctions(devicesDir);
    const std::optional<Bar> bar = AssignedBar(functions, first, last, failure);
    if (!bar) return std::nullopt;

    // Every BAR register that points into the assigned BAR claims it; only the
    // function the kernel gave it to may, and it must.
    const Function* owner = nullptr;
    bool ownerClaims = false;
    for (const Function& f : functions) {
        if (f.name == bar->device) owner = &f;
        for (const Claim& claim : Claims(f)) {
            if (!bar->Holds(claim.base)) continue;
            if (claim.device == bar->device && claim.index == bar->index) {
                ownerClaims = true;
                continue;
            }
            failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64
                         " lies in BAR%d of %s, which BAR%d of %s claims too "
                         "(its register holds 0x%" PRIx64
                         "); a BAR that two functions claim is not mapped",
                         first, last, bar->index, bar->device.c_str(), claim.index,
                         claim.device.c_str(), claim.base);
            return std::nullopt;
        }
    }
    if (owner == nullptr || !owner->config) {
        failure.Fail(
            "cannot read the configuration space of %s, whose BAR%d holds window 0x%" PRIx64
            "-0x%" PRIx64,
            bar->device.c_str(), bar->index, first, last);
        return std::nullopt;
    }
    if (!ownerClaims) {
        failure.Fail("window 0x%" PRIx64 "-0x%" PRIx64
                     " lies in BAR%d of %s as the kernel assigned it, but that BAR "
                     "register holds another address; it is not mapped",
                     first, last, bar->index, bar->device.c_str());
        return std::nullopt;
    }
    if ((Dword(*owner->config, PCICFG_COMMAND) & PCICFG_COMMAND_MEMORY) == 0) {
        failure.Fail(
            "cannot map BAR%d of %s: its memory decoding is off (Command register bit 1 is clear); "
            "as root, "
            "write 1 to %s/%s/enable to switch it on (the udev rule does so for TARVEX cards)",
            bar->index, bar->device.c_str(), devicesDir.c_str(), bar->device.c_str());
        return std::nullopt;
    }
    if (!BridgesForward(devicesDir, *bar, failure)) return std::nullopt;
    return bar;
}

}  // namespace zyndrvx
