// SPDX-License-Identifier: MIT
// The registry pass: the system's description, registry path and class GUID of each
// device record, from the keys Windows keeps for the devices it enumerated.
#include "registry_pass.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crt_numbers.h"
#include "library_state.h"
#include "os_services.h"
#include "pci_config_space.h"

using ortex::g_state;

namespace {

constexpr uint32_t kNameUnits = 260;  // key paths, subkey and value names
constexpr uint32_t kDataBytes = 520;  // value data
constexpr size_t kEnumPrefix = 30;    // "SYSTEM\CurrentControlSet\Enum\"

std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

[[gnu::format(printf, 1, 2)]] std::u16string Format(const char* format, ...) {
    char text[kNameUnits];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return Widen(text);
}

// Opens a key for reading; a path that does not fit the registry's limit opens
// nothing.
bool Open(uint32_t root, const std::u16string& path, OsRegKey& key) {
    return path.size() < kNameUnits && OsRegOpenKey(root, path.c_str(), kKeyRead, key);
}

// A value's data as text: up to its first zero unit, never past its end.
std::u16string TextOf(const uint8_t* data, uint32_t size) {
    std::u16string text;
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        const auto c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

// Tokens as wcstok gives them: runs of separators between them are skipped.
std::vector<std::u16string> Tokens(const std::u16string& text, std::u16string_view separators) {
    std::vector<std::u16string> tokens;
    std::u16string token;
    for (char16_t c : text) {
        if (separators.find(c) != std::u16string_view::npos) {
            if (!token.empty()) tokens.push_back(std::move(token));
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

// Every value of an open key by name and text; values that cannot be read are
// skipped. False when the number of values cannot be had.
template <typename Visit>
bool ForEachValue(OsRegKey key, Visit visit) {
    uint32_t count = 0;
    if (!OsRegQueryValueCount(key, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        char16_t name[kNameUnits];
        uint8_t data[kDataBytes];
        uint32_t type = 0;
        uint32_t size = sizeof data;
        if (!OsRegEnumValue(key, i, name, kNameUnits, type, data, size)) continue;
        visit(std::u16string_view(name), TextOf(data, size));
    }
    return true;
}

struct Location {
    uint8_t bus;
    int32_t device;
    int32_t function;
};

// The bus, device and function of a LocationInformation text; none when it has
// too few tokens.
bool ParseLocation(const std::u16string& text, Location& out) {
    const bool vista = g_state.osKind == 4;
    const std::vector<std::u16string> tokens = Tokens(
        text, vista ? std::u16string_view(u" ,()\uFF0C") : std::u16string_view(u" ,\t\n\uFF0C"));
    const size_t bus = vista ? 9 : 3, device = vista ? 10 : 5, function = vista ? 11 : 7;
    if (tokens.size() < function) return false;
    out.bus = static_cast<uint8_t>(Wtoi32(tokens[bus - 1]));
    out.device = Wtoi32(tokens[device - 1]);
    out.function = Wtoi32(tokens[function - 1]);
    return true;
}

std::u16string Description(const std::u16string& text) {
    if (g_state.osKind != 4) return text;
    const std::vector<std::u16string> tokens = Tokens(text, u",;");
    return tokens.size() >= 3 ? tokens[2] : std::u16string();
}

uint16_t HexChars(const std::u16string& text, size_t from, size_t count) {
    if (from >= text.size()) return 0;
    return static_cast<uint16_t>(Strtoul32Hex(std::u16string_view(text).substr(from, count)));
}

// What the pass takes from each present instance of a device key, in enumeration
// order, and for each location the last instance there: records of one ID share
// their device key, and each finds its instance by a look-up rather than by
// reading them all again.
struct DeviceKeyInstances {
    struct Instance {
        std::u16string key;  // the instance key's path
        std::u16string description, classGuid;
    };
    bool opened = false;
    std::vector<Instance> instances;
    std::unordered_map<uint64_t, size_t> lastAt;  // by bus << 32 | devfn
};

uint64_t LocationKey(uint32_t bus, uint32_t devfn) {
    return uint64_t{bus} << 32 | devfn;
}

// The device key of a record as the pass opens it: the normal one, and the one
// without the subsystem that stands in when the normal one does not open.
std::pair<std::u16string, std::u16string> DeviceKeys(const DeviceRecord& r) {
    const uint8_t* c = r.config.get();
    const auto word = [c](unsigned offset) {
        return c != nullptr ? static_cast<uint16_t>(c[offset] | c[offset + 1] << 8) : uint16_t{0};
    };
    const uint16_t subVendor = word(PCICFG_SUBSYSTEM_VENDOR_ID);
    const uint16_t subSystem = word(PCICFG_SUBSYSTEM_ID);
    const uint8_t revision = c != nullptr ? c[PCICFG_REVISION] : 0;
    const std::u16string normal =
        r.vendorId == 0x104C && r.deviceId == 0x8231 && g_state.osKind == 4
            ? Format(
                  "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_%.4X&DEV_%."
                  "4X&SUBSYS_12345678&REV_%.2X",
                  r.vendorId, r.deviceId, revision)
            : Format(
                  "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_%.4X&DEV_%."
                  "4X&SUBSYS_%.4X%.4X&REV_%.2X",
                  r.vendorId, r.deviceId, subSystem, subVendor, revision);
    const std::u16string fallback =
        Format("SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_%.4X&DEV_%.4X&SUBSYS_00000000&REV_%.2X",
               r.vendorId, r.deviceId, revision);
    return {normal, fallback};
}

DeviceKeyInstances ReadInstances(const std::u16string& normal, const std::u16string& fallback) {
    DeviceKeyInstances out;
    OsRegKey device;
    std::u16string deviceKey = normal;
    if (!Open(kHkeyLocalMachine, normal, device)) {
        deviceKey = fallback;
        if (!Open(kHkeyLocalMachine, fallback, device)) return out;
    }
    out.opened = true;
    for (uint32_t index = 0;; ++index) {
        char16_t name[kNameUnits];
        if (!OsRegEnumKey(device, index, name, kNameUnits)) break;
        const std::u16string instanceKey = deviceKey + u"\\" + name;
        OsRegKey control, instance;
        if (!Open(kHkeyLocalMachine, instanceKey + u"\\Control", control)) continue;  // not present
        OsRegCloseKey(control);
        if (!Open(kHkeyLocalMachine, instanceKey, instance)) continue;

        Location location{};
        bool located = false;
        DeviceKeyInstances::Instance read{instanceKey, {}, {}};
        const bool counted =
            ForEachValue(instance, [&](std::u16string_view value, const std::u16string& text) {
                if (value == u"LocationInformation")
                    located = ParseLocation(text, location);
                else if (value == u"DeviceDesc")
                    read.description = Description(text);
                else if (value == u"ClassGUID")
                    read.classGuid = text;
            });
        OsRegCloseKey(instance);
        if (!counted || !located) continue;
        const auto devfn =
            static_cast<uint32_t>((location.device & 0x1F) * 8 + (location.function & 7));
        out.lastAt[LocationKey(location.bus, devfn)] = out.instances.size();
        out.instances.push_back(std::move(read));
    }
    OsRegCloseKey(device);
    return out;
}

void Annotate(DeviceRecord& r, const DeviceKeyInstances& keys) {
    if (!keys.opened) {
        r.description[0] = '\0';
        r.hardwareKey[0] = '\0';
        r.inRegistry = 0;
        return;
    }
    const auto at = keys.lastAt.find(LocationKey(r.bus->number, r.devfn));
    if (at == keys.lastAt.end()) return;
    const DeviceKeyInstances::Instance& instance = keys.instances[at->second];
    CopyNarrow(r.hardwareKey, sizeof r.hardwareKey,
               std::u16string_view(instance.key).substr(kEnumPrefix));
    CopyNarrow(r.description, sizeof r.description, instance.description);
    ParseClassGuid(r, instance.classGuid);
    CopyNarrow(r.classGuidText, sizeof r.classGuidText, instance.classGuid);
    r.inRegistry = 1;
}

}  // namespace

void CopyNarrow(char* field, size_t size, std::u16string_view text) {
    if (size == 0) return;
    size_t n = 0;
    for (; n < text.size() && n + 1 < size; ++n)
        field[n] = text[n] < 0x80 ? static_cast<char>(text[n]) : '?';
    field[n] = '\0';
}

void ParseClassGuid(DeviceRecord& r, std::u16string_view text) {
    char narrow[64];
    CopyNarrow(narrow, sizeof narrow, text);
    const std::u16string wide = Widen(narrow);
    const auto part = [&wide](size_t from, size_t to) -> uint32_t {
        if (from >= wide.size()) return 0;
        return Strtoul32Hex(std::u16string_view(wide).substr(from, to - from));
    };
    r.classGuid.data1 = part(1, 9);
    r.classGuid.data2 = static_cast<uint16_t>(part(10, 14));
    r.classGuid.data3 = static_cast<uint16_t>(part(15, 19));
    const size_t bytes[8][2] = {{20, 22}, {22, 24}, {25, 27}, {27, 29},
                                {29, 31}, {31, 33}, {33, 35}, {35, 37}};
    for (size_t i = 0; i < 8; ++i)
        r.classGuid.data4[i] = static_cast<uint8_t>(part(bytes[i][0], bytes[i][1]));
}

void AnnotateNt(DeviceRecord& r) {
    const auto [normal, fallback] = DeviceKeys(r);
    Annotate(r, ReadInstances(normal, fallback));
}

void ReadWin9xDeviceKey(DeviceRecord& r) {
    OsRegKey key;
    if (!Open(kHkeyLocalMachine, u"Enum\\" + Widen(r.hardwareKey), key)) return;
    r.inRegistry = 1;
    ForEachValue(key, [&r](std::u16string_view value, const std::u16string& text) {
        if (value == u"DeviceDesc")
            CopyNarrow(r.description, sizeof r.description, text);
        else if (value == u"ClassGUID")
            ParseClassGuid(r, text);
    });
    OsRegCloseKey(key);
}

void AnnotateWin9x() {
    OsRegKey list;
    if (!Open(kHkeyDynData, u"Config Manager\\Enum", list)) return;
    // The records of each pair of IDs in list order, and the first of them that may
    // still be free: a record only ever becomes annotated in this pass, so each entry
    // goes on from where the entry before it stopped.
    struct Free {
        std::vector<DeviceRecord*> records;
        size_t next = 0;
    };
    std::unordered_map<uint32_t, Free> byIds;
    for (DeviceRecord* d = g_state.deviceList.head; d != nullptr; d = d->next)
        byIds[uint32_t{d->vendorId} << 16 | d->deviceId].records.push_back(d);
    for (uint32_t index = 0;; ++index) {
        char16_t name[kNameUnits];
        if (!OsRegEnumKey(list, index, name, kNameUnits)) break;
        OsRegKey entry;
        if (!Open(kHkeyDynData, u"Config Manager\\Enum\\" + std::u16string(name), entry)) continue;
        ForEachValue(entry, [&](std::u16string_view value, const std::u16string& text) {
            if (value != u"HardWareKey" || text.size() < 7 || text.compare(0, 3, u"PCI") != 0 ||
                text.compare(4, 3, u"VEN") != 0)
                return;
            const uint16_t vendor = HexChars(text, 8, 4);
            const uint16_t device = HexChars(text, 17, 4);
            const auto ids = byIds.find(uint32_t{vendor} << 16 | device);
            if (ids == byIds.end() || g_state.pairedEntries.contains(name)) return;
            Free& f = ids->second;
            while (f.next < f.records.size() && f.records[f.next]->inRegistry == 1) ++f.next;
            if (f.next == f.records.size()) return;
            DeviceRecord* r = f.records[f.next];
            g_state.pairedEntries.insert(name);
            CopyNarrow(r->enumKey, sizeof r->enumKey, name);
            CopyNarrow(r->hardwareKey, sizeof r->hardwareKey, text);
            ReadWin9xDeviceKey(*r);
        });
        OsRegCloseKey(entry);
    }
    OsRegCloseKey(list);
}

void AnnotateFromRegistry() {
    if (g_state.osKind == 3 || g_state.osKind == 4) {
        // Records of one ID share their device key: its instances are read once.
        std::unordered_map<std::u16string, DeviceKeyInstances> read;
        for (DeviceRecord* d = g_state.deviceList.head; d != nullptr; d = d->next) {
            const auto [normal, fallback] = DeviceKeys(*d);
            auto it = read.find(normal);
            if (it == read.end()) it = read.emplace(normal, ReadInstances(normal, fallback)).first;
            Annotate(*d, it->second);
        }
    } else {
        AnnotateWin9x();
    }
}
