// SPDX-License-Identifier: MIT
// Machine files: TOML read with toml++, every key checked, one message for the first
// fault found ("FILE:LINE: what is wrong").
#include <stdlib.h>

#include <toml++/toml.h>
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "echo.h"
#include "machine.h"
#include "pci_config_space.h"
#include "tarvex_card.h"
#include "toml_depth.h"
#include "toml_nesting.h"
#include "whole_file.h"

namespace tarvexsim {
namespace {

namespace fs = std::filesystem;

// The first fault found; thrown inside this file only.
struct FileError {
    // Counted from 1 by toml++; ReadMachineFile puts it between the file's path and the message.
    int line;
    std::string message;
};

// Marked [[noreturn]] so that Os and the ParseHex callers can end on a failed check without a
// value to return afterwards.
[[noreturn]] void Throw(int line, std::string message) {
    throw FileError{line, std::move(message)};
}

// For a value this is the line where the value starts. A fault in a key itself takes key.source()
// instead, as RejectUnknown and RawConfig do.
int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// Lower case without padding, so 0 gives "0x0". The longest result, "0x" with 16 digits and the
// terminator, takes 19 of the 24 bytes.
std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, v);
    return text;
}

// Accepts exactly `digits` hexadecimal digits in either case, with no sign, prefix or blank, all
// of which strtoul would let through. The callers ask for 1 to 6 digits; beyond 16 the first ones
// would be shifted out of the result.
std::optional<uint64_t> ParseHex(std::string_view text, size_t digits) {
    if (text.size() != digits) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 1 << 4 | 15 = 31.
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return v;
}

// The keys of one table, each taken at most once; what is left is unknown.
class Table {
  public:
    // Keeps a reference to the table, so the parsed tree must outlive this object. `what` is the
    // name that the messages use, such as "[[card]]".
    Table(const toml::table& table, std::string what) : table_(table), what_(std::move(what)) {}

    // Marks the key as known even when the table lacks it, and returns null in that case. Every
    // key the format allows has to be asked for through here or Need, or RejectUnknown refuses
    // files that use it.
    const toml::node* Take(std::string_view key) {
        taken_.insert(std::string(key));
        return table_.get(key);
    }

    // A missing key has no line of its own, so the message points at the start of the table.
    const toml::node& Need(std::string_view key) {
        const toml::node* node = Take(key);
        if (node == nullptr) Throw(Line(), what_ + " needs the key '" + std::string(key) + "'");
        return *node;
    }

    // Call it after the last Take or Need, as a key not asked for yet counts as unknown. Since it
    // comes last, a misspelt required key is reported as missing: "adress" gives "needs the key
    // 'address'".
    void RejectUnknown() const {
        for (const auto& [key, node] : table_)
            if (!taken_.count(std::string(key.str())))
                Throw(static_cast<int>(key.source().begin.line),
                      "unknown key '" + tarvexmsg::Echo(key.str()) + "' in " + what_);
    }

    int Line() const { return LineOf(table_); }
    const std::string& what() const { return what_; }

  private:
    const toml::table& table_;
    std::string what_;
    std::set<std::string> taken_;
};

// value_exact takes only a TOML integer, so 1.0 and "1" are refused, not converted. Both bounds
// are inclusive. Callers cast the result to a narrower type without a further test, so `max` must
// fit that type.
int64_t Integer(const toml::node& node, std::string_view name, int64_t min, int64_t max) {
    const std::optional<int64_t> v = node.value_exact<int64_t>();
    if (!v || *v < min || *v > max)
        Throw(LineOf(node),
              std::string(name) + " must be an integer from " + std::to_string(min) + " to " +
                  (max > 0xFFFF ? Hex(static_cast<uint64_t>(max)) : std::to_string(max)));
    return *v;
}

std::string String(const toml::node& node, std::string_view name) {
    const std::optional<std::string> v = node.value_exact<std::string>();
    if (!v) Throw(LineOf(node), std::string(name) + " must be a string");
    return *v;
}

const toml::array& Array(const toml::node& node, std::string_view name) {
    const toml::array* a = node.as_array();
    if (a == nullptr) Throw(LineOf(node), std::string(name) + " must be an array");
    return *a;
}

PciAddress Address(const toml::node& node) {
    std::string text = String(node, "address");
    // Drops a PCI domain of zero: "0000:00:1f.3" has 12 characters and becomes "00:1f.3". With any
    // other domain the text keeps its length and fails the test for 7 characters below.
    if (text.rfind("0000:", 0) == 0 && text.size() == 12) text = text.substr(5);
    // The length is tested before text[2] and text[5] are read. Each part is parsed only if the
    // one before it was, so `function` holds a value only when all three do.
    const auto bus = text.size() == 7 && text[2] == ':' && text[5] == '.'
                         ? ParseHex(std::string_view(text).substr(0, 2), 2)
                         : std::nullopt;
    const auto device = bus ? ParseHex(std::string_view(text).substr(3, 2), 2) : std::nullopt;
    const auto function = device ? ParseHex(std::string_view(text).substr(6, 1), 1) : std::nullopt;
    // Two hexadecimal digits reach 255 and one reaches 15, but a PCI bus has 32 devices of 8
    // functions. "00:20.0" is refused here, as 0x20 is 32.
    if (!function || *device > 31 || *function > 7)
        Throw(LineOf(node), "address \"" + tarvexmsg::Echo(text) +
                                "\" is not a PCI address bus:device.function such as \"00:1f.3\"");
    return {static_cast<uint8_t>(*bus), static_cast<uint8_t>(*device),
            static_cast<uint8_t>(*function)};
}

// "vvvv:dddd" in hexadecimal.
std::pair<uint16_t, uint16_t> IdPair(const toml::node& node, std::string_view name) {
    const std::string text = String(node, name);
    // The temporary string made by substr lives until ParseHex has returned, and the result is a
    // number, not a view, so nothing refers to it later.
    const auto first =
        text.size() == 9 && text[4] == ':' ? ParseHex(text.substr(0, 4), 4) : std::nullopt;
    const auto second = first ? ParseHex(text.substr(5), 4) : std::nullopt;
    // `second` is parsed only after `first` succeeded, so this one test covers both.
    if (!second)
        Throw(LineOf(node), std::string(name) + " \"" + tarvexmsg::Echo(text) +
                                "\" is not two 4-digit hexadecimal IDs such as \"8086:244e\"");
    return {static_cast<uint16_t>(*first), static_cast<uint16_t>(*second)};
}

uint32_t ClassCode(const toml::node& node) {
    const std::string text = String(node, "class");
    // Leading zeros must be written out, as exactly six digits are taken: "060400" gives 0x060400,
    // base class 06, subclass 04, interface 00.
    const auto v = ParseHex(text, 6);
    if (!v)
        Throw(LineOf(node), "class \"" + tarvexmsg::Echo(text) +
                                "\" is not 6 hexadecimal digits (base class, subclass, "
                                "programming interface) such as \"060400\"");
    return static_cast<uint32_t>(*v);
}

OsVersion Os(const toml::node& node) {
    if (const toml::array* a = node.as_array()) {
        if (a->size() != 2) Throw(LineOf(node), "os must be a name or [major, minor]");
        OsVersion os;
        os.major = static_cast<uint32_t>(Integer(*a->get(0), "the major version", 0, 255));
        os.minor = static_cast<uint32_t>(Integer(*a->get(1), "the minor version", 0, 255));
        // The numeric form has no platform, so it is derived from the major version. [4, 0] gets
        // platform 1 and equals "95"; platform 2 with version 4.0 can be had only by the name
        // "nt4".
        os.platformId = os.major >= 5 ? 2 : 1;
        return os;
    }
    struct Named {
        const char* name;
        OsVersion os;
    };
    // Each entry is major, minor, platformId. Names are compared exactly, so "XP" is not found. A
    // name added here also belongs in the list that the message below prints.
    static const Named kNames[] = {
        {"95", {4, 0, 1}},   {"98", {4, 10, 1}},  {"me", {4, 90, 1}},    {"nt4", {4, 0, 2}},
        {"2000", {5, 0, 2}}, {"xp", {5, 1, 2}},   {"2003", {5, 2, 2}},   {"vista", {6, 0, 2}},
        {"win7", {6, 1, 2}}, {"win8", {6, 2, 2}}, {"win10", {10, 0, 2}},
    };
    const std::string name = String(node, "os");
    for (const Named& n : kNames)
        if (name == n.name) return n.os;
    Throw(LineOf(node), "os \"" + tarvexmsg::Echo(name) +
                            "\" is none of \"95\" \"98\" \"me\" \"nt4\" \"2000\" \"xp\" \"2003\" "
                            "\"vista\" \"win7\" \"win8\" \"win10\", nor [major, minor]");
}

// Every root bus of the platform, bus 0 among them, in ascending order.
std::vector<uint8_t> RootBuses(const toml::node& node) {
    const toml::array& a = Array(node, "root_buses");
    std::vector<uint8_t> buses;
    for (const toml::node& bus : a) {
        const auto number = static_cast<uint8_t>(Integer(bus, "a root bus", 0, 255));
        // Asking for a number above the last one refuses repeats as well as disorder: [0, 5, 5]
        // fails at the second 5.
        if (!buses.empty() && number <= buses.back())
            Throw(LineOf(bus), "root_buses must be bus numbers in ascending order, each once");
        buses.push_back(number);
    }
    // The order is settled by now, so bus 0 can only stand first. An empty list is refused too; a
    // file without the key never gets here, as Read then keeps the default.
    if (buses.empty() || buses.front() != 0)
        Throw(LineOf(node), "root_buses must hold bus 0, the root of every PC");
    return buses;
}

std::map<uint8_t, uint32_t> RawConfig(const toml::node& node) {
    const toml::table* t = node.as_table();
    if (t == nullptr) Throw(LineOf(node), "config must be a table of offset = dword");
    std::map<uint8_t, uint32_t> out;
    for (const auto& [key, value] : *t) {
        const std::string text(key.str());
        char* end = nullptr;
        errno = 0;
        // Base 0 lets the prefix choose: "0x10" and "16" both name offset 16, while a leading zero
        // means octal, so "010" names offset 8.
        const unsigned long offset = std::strtoul(text.c_str(), &end, 0);
        // The empty key needs its own test, because strtoul returns 0 for it, which is a valid
        // offset. "-4" wraps to a huge number and fails the range. The highest offset, 0xfc,
        // leaves room for one whole dword and fits the map's 8-bit key.
        if (text.empty() || *end != '\0' || errno != 0 || offset > PCICFG_SPACE_SIZE - 4 ||
            offset % 4 != 0)
            Throw(static_cast<int>(key.source().begin.line),
                  "config offset '" + tarvexmsg::Echo(text) +
                      "' must be a multiple of 4 from 0x00 to 0xfc");
        out[static_cast<uint8_t>(offset)] =
            static_cast<uint32_t>(Integer(value, "a config dword", 0, 0xFFFFFFFF));
    }
    return out;
}

// The keys a card and any function share.
void ReadCommonKeys(Table& t, FunctionDesc& f) {
    // The address is the one required key here; an absent optional key leaves the field of `f` as
    // it was. The caller takes its own keys from the same Table afterwards, so RejectUnknown is
    // left to it.
    f.address = Address(t.Need("address"));
    if (const toml::node* n = t.Take("revision"))
        f.revision = static_cast<uint8_t>(Integer(*n, "revision", 0, 255));
    if (const toml::node* n = t.Take("subsystem")) {
        const auto [vendor, device] = IdPair(*n, "subsystem");
        f.subVendorId = vendor;
        f.subSystemId = device;
    }
    if (const toml::node* n = t.Take("multifunction")) {
        const std::optional<bool> v = n->value_exact<bool>();
        if (!v) Throw(LineOf(*n), "multifunction must be true or false");
        f.multifunction = *v;
    }
    if (const toml::node* n = t.Take("command"))
        f.command = static_cast<uint16_t>(Integer(*n, "command", 0, 0xFFFF));
    if (const toml::node* n = t.Take("status"))
        f.status = static_cast<uint16_t>(Integer(*n, "status", 0, 0xFFFF));
    if (const toml::node* n = t.Take("interrupt")) {
        const toml::table* it = n->as_table();
        if (it == nullptr) Throw(LineOf(*n), "interrupt must be a table { pin = 1, line = 11 }");
        // The inner table gets a Table of its own, so that an unknown key inside it is refused
        // too. Both keys are required once "interrupt" is given. Pin 0 means no interrupt pin, 1
        // to 4 are INTA to INTD.
        Table irq(*it, "interrupt");
        f.interruptPin = static_cast<uint8_t>(Integer(irq.Need("pin"), "interrupt pin", 0, 4));
        f.interruptLine = static_cast<uint8_t>(Integer(irq.Need("line"), "interrupt line", 0, 255));
        irq.RejectUnknown();
    }
    if (const toml::node* n = t.Take("config")) f.config = RawConfig(*n);
}

// [first, last] on 1 MiB boundaries, or "none".
BridgeWindow Window(const toml::node& node, std::string_view name) {
    // "none" is not the same as leaving the key out. It gives a default BridgeWindow that
    // ReadFunction stores, so FirmwareWindows finds a memory window already set and does not work
    // one out.
    if (node.value_exact<std::string>() == std::optional<std::string>("none")) return {};
    const toml::array* a = node.as_array();
    if (a == nullptr || a->size() != 2)
        Throw(LineOf(node),
              std::string(name) + " must be [first, last], the addresses it forwards, or \"none\"");
    const auto first =
        static_cast<uint32_t>(Integer(*a->get(0), "a window's first address", 0, 0xFFFFFFFF));
    const auto last =
        static_cast<uint32_t>(Integer(*a->get(1), "a window's last address", 0, 0xFFFFFFFF));
    // `last` is the final address inside the window, so the address after it must be a multiple of
    // 1 MiB: 0xfe0fffff + 1 = 0xfe100000. The sum is 64 bits wide, so 0xffffffff gives 0x100000000
    // and passes.
    if (first % PCICFG_WINDOW_GRANULE != 0 || (uint64_t{last} + 1) % PCICFG_WINDOW_GRANULE != 0)
        Throw(LineOf(node), std::string(name) + " [" + Hex(first) + ", " + Hex(last) +
                                "]: a bridge's window starts on a 1 MiB boundary and ends just "
                                "below one, such as [0xfe000000, 0xfe0fffff]");
    // Bounds that are each aligned can still be reversed: [0x00200000, 0x001fffff] passes the test
    // above and is caught here.
    if (first > last)
        Throw(LineOf(node), std::string(name) + " [" + Hex(first) + ", " + Hex(last) +
                                "] starts after its end; write \"none\" for a window that "
                                "forwards nothing");
    return {first, last};
}

FunctionDesc ReadFunction(const toml::table& table) {
    Table t(table, "[[function]]");
    FunctionDesc f;
    // Kept for CheckMachine, which names functions and cards by their line once all tables are
    // read.
    f.line = t.Line();
    ReadCommonKeys(t, f);
    const auto [vendor, device] = IdPair(t.Need("id"), "id");
    f.vendorId = vendor;
    f.deviceId = device;
    if (const toml::node* n = t.Take("class")) f.classCode = ClassCode(*n);
    // Has to be read before "bars" and the two windows, whose checks depend on the header type.
    if (const toml::node* n = t.Take("header_type"))
        f.headerType =
            static_cast<uint8_t>(Integer(*n, "header_type", 0, PCICFG_HEADER_LAYOUT_MASK));
    if (const toml::node* n = t.Take("bars")) {
        const toml::array& a = Array(*n, "bars");
        // A header type that is neither device nor bridge gets the CardBus count.
        const size_t room = f.headerType == PCICFG_HEADER_TYPE_DEVICE   ? PCICFG_BAR_COUNT
                            : f.headerType == PCICFG_HEADER_TYPE_BRIDGE ? PCICFG_BRIDGE_BAR_COUNT
                                                                        : PCICFG_CARDBUS_BAR_COUNT;
        if (a.size() > room)
            Throw(LineOf(*n), "bars: a header of type " + std::to_string(f.headerType) + " has " +
                                  std::to_string(room) + " BAR" + (room > 1 ? "s" : ""));
        // These are raw register values with their flag bits. A 64-bit BAR takes two entries, low
        // half first, and both count towards the room; MemoryBases joins them again.
        for (const toml::node& bar : a)
            f.bars.push_back(static_cast<uint32_t>(Integer(bar, "a BAR", 0, 0xFFFFFFFF)));
    }
    if (const toml::node* n = t.Take("bus_numbers")) {
        const toml::array& a = Array(*n, "bus_numbers");
        if (a.size() != 3)
            Throw(LineOf(*n), "bus_numbers must be [primary, secondary, subordinate]");
        // The order matters later: FirmwareWindows reads entry 1 as the secondary and entry 2 as
        // the subordinate bus.
        for (size_t i = 0; i < 3; ++i)
            f.busNumbers[i] = static_cast<uint8_t>(Integer(*a.get(i), "a bus number", 0, 255));
    }
    if (const toml::node* n = t.Take("rom"))
        f.rom = static_cast<uint32_t>(Integer(*n, "rom", 0, 0xFFFFFFFF));
    for (const char* key : {"memory_window", "prefetch_window"}) {
        // Taken whatever the header type is, so that a window on a function that is no bridge gets
        // the message below, not "unknown key".
        const toml::node* n = t.Take(key);
        if (n == nullptr) continue;
        if (f.headerType != PCICFG_HEADER_TYPE_BRIDGE)
            Throw(LineOf(*n), std::string(key) + " applies only to bridges (header_type = 1)");
        if (std::string_view(key) == "memory_window")
            f.memoryWindow = Window(*n, key);
        else
            f.prefetchWindow = Window(*n, key);
    }
    t.RejectUnknown();
    return f;
}

ConnectorDesc Connector(const toml::node& node, const char* name) {
    ConnectorDesc c;
    // Any other string falls through to the array test and gets its message. With "loopback" the
    // levels keep their defaults.
    if (node.value_exact<std::string>() == std::optional<std::string>("loopback")) {
        c.loopback = true;
        return c;
    }
    const toml::array* a = node.as_array();
    if (a == nullptr || a->size() != 3)
        Throw(LineOf(node),
              std::string(name) + " must be \"loopback\" or the input levels [A, B, C]");
    for (size_t i = 0; i < 3; ++i)
        c.levels[i] = static_cast<uint8_t>(Integer(*a->get(i), "an input level", 0, 255));
    return c;
}

CardDesc ReadCard(const toml::table& table) {
    Table t(table, "[[card]]");
    CardDesc card;
    // A reference into `card`, so the shared reader fills the card's own function, which Read
    // later copies into the machine's list.
    FunctionDesc& f = card.function;
    f.line = t.Line();
    ReadCommonKeys(t, f);
    // Vendor, class and device ID come from the card model. The file cannot set them: "id",
    // "class", "header_type" and "bars" are never taken for a card, so RejectUnknown refuses them.
    f.vendorId = TARVEX_VENDOR_ID;
    f.classCode = TARVEX_CLASS_CODE;

    const toml::node& kind = t.Need("kind");
    std::string k = String(kind, "kind");
    // Makes "494F" and "494f" the same kind. The unsigned char parameter matters, as tolower is
    // undefined for negative values, which bytes above 0x7f would be where char is signed.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    if (k == "0101") {
        card.kind = TARVEX_KIND1;
    } else if (k == "494f") {
        card.kind = TARVEX_KIND2;
    } else {
        Throw(LineOf(kind), "kind \"" + tarvexmsg::Echo(k) + "\" must be \"0101\" or \"494f\"");
    }
    f.deviceId = static_cast<uint16_t>(TarvexDeviceOfKind(card.kind));
    card.windowLength = TarvexWindowLength(card.kind);
    card.cardId = static_cast<int>(Integer(t.Need("card_id"), "card_id", 0, 3));

    const toml::node& bar0 = t.Need("bar0");
    card.bar0 = static_cast<uint64_t>(Integer(bar0, "bar0", 0, 0xFFFFFFFF));
    // Address 0 passes for any window length. It stands for a card with no window assigned, and
    // CheckMachine and FirmwareWindows both skip such a card.
    if (card.bar0 % card.windowLength != 0)
        Throw(LineOf(bar0), "bar0 " + Hex(card.bar0) + " is not aligned to the card's window of " +
                                Hex(card.windowLength) + " bytes");
    f.bars = {static_cast<uint32_t>(card.bar0)};

    const toml::node* j6 = t.Take("J6");
    const toml::node* j8 = t.Take("J8");
    if (j6 != nullptr) card.connectors[0] = Connector(*j6, "J6");
    if (j8 != nullptr) card.connectors[1] = Connector(*j8, "J8");
    // A connector left out is not a loopback, so naming the cable on one side alone fails as well.
    // The line reported is that of the connector set to "loopback", whose node is therefore not
    // null.
    if (card.connectors[0].loopback != card.connectors[1].loopback)
        Throw(LineOf(card.connectors[0].loopback ? *j6 : *j8),
              "a loopback cable joins J6 and J8: set both to \"loopback\"");

    if (const toml::node* n = t.Take("write_gap_us")) {
        // value, unlike value_exact, converts, so an integer such as 5 is accepted as 5.0.
        const std::optional<double> gap = n->value<double>();
        if (card.kind != TARVEX_KIND2)
            Throw(LineOf(*n), "write_gap_us applies only to kind \"494f\" cards");
        // Written as a negated range so that NaN, which TOML can express, is refused: both
        // comparisons are false for it.
        if (!gap || !(*gap >= 0.0 && *gap <= 1e6))
            Throw(LineOf(*n), "write_gap_us must be a number of microseconds from 0 to 1000000");
        card.writeGapUs = *gap;
    }
    t.RejectUnknown();
    return card;
}

// Gives the form that Address reads: bus 0, device 31, function 3 becomes "00:1f.3".
std::string AddressText(const PciAddress& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x:%02x.%x", a.bus, a.device, a.function);
    return text;
}

// The memory BAR bases of a function (64-bit ones whole).
std::vector<uint64_t> MemoryBases(const FunctionDesc& f) {
    std::vector<uint64_t> out;
    for (size_t k = 0; k < f.bars.size(); ++k) {
        const uint32_t v = f.bars[k];
        if ((v & PCICFG_BAR_IO) != 0) continue;
        uint64_t base = v & ~uint64_t{PCICFG_BAR_FLAGS};
        // The next entry is the upper half, and ++k keeps the loop from taking it for a BAR of its
        // own: {0x0000000c, 0x00000004} gives the one base 0x400000000. When the list ends at the
        // low half, that half is used alone.
        if ((v & PCICFG_BAR_TYPE_MASK) == PCICFG_BAR_TYPE_64 && k + 1 < f.bars.size())
            base |= uint64_t{f.bars[++k]} << 32;
        // A base of zero counts as not assigned and is left out.
        if (base != 0) out.push_back(base);
    }
    return out;
}

// Checks that need more than one table, so it runs when all are read. m.functions also holds a
// copy of each card's function, which is why the address test covers cards too.
void CheckMachine(MachineDesc& m) {
    std::map<PciAddress, int> lines;
    for (const FunctionDesc& f : m.functions) {
        // emplace keeps the existing entry, so `it` leads to the line of the earlier one. Cards
        // follow the plain functions in the list, so a clash between the two is reported at the
        // card.
        const auto [it, fresh] = lines.emplace(f.address, f.line);
        if (!fresh)
            Throw(f.line, "address " + AddressText(f.address) + " is already described at line " +
                              std::to_string(it->second));
    }
    std::set<PciAddress> cardAddresses;
    for (const CardDesc& c : m.cards) cardAddresses.insert(c.function.address);
    for (size_t i = 0; i < m.cards.size(); ++i) {
        const CardDesc& a = m.cards[i];
        if (a.bar0 == 0) continue;
        const uint64_t aEnd = a.bar0 + a.windowLength;
        // Comparing with earlier cards only tests each pair once and puts the message on the later
        // card.
        for (size_t j = 0; j < i; ++j) {
            const CardDesc& b = m.cards[j];
            // The ranges exclude their ends, so windows that merely touch pass. With lengths of
            // 0x1000, cards at 0xfe000000 and 0xfe001000 do not overlap: 0xfe001000 < 0xfe000000 +
            // 0x1000 is false.
            if (b.bar0 != 0 && a.bar0 < b.bar0 + b.windowLength && b.bar0 < aEnd)
                Throw(a.function.line, "the window of the card at " +
                                           AddressText(a.function.address) + " overlaps that of " +
                                           "the card at " + AddressText(b.function.address) +
                                           " (line " + std::to_string(b.function.line) + ")");
        }
        for (const FunctionDesc& f : m.functions) {
            // Card windows are checked against each other above.
            if (cardAddresses.count(f.address) != 0) continue;
            // Only the first address of each BAR is compared, since the register value does not
            // tell its size.
            for (uint64_t base : MemoryBases(f))
                if (base >= a.bar0 && base < aEnd)
                    Throw(f.line, "BAR " + Hex(base) + " of " + AddressText(f.address) +
                                      " lies inside the window of the card at " +
                                      AddressText(a.function.address) + " (line " +
                                      std::to_string(a.function.line) + ")");
        }
    }
}

// The memory window firmware gives a bridge that the file gives none: from the
// lowest to the highest memory BAR on the buses behind it, in 1 MiB steps (a card's
// whole window, a function's BAR its first byte, as its size is not known; BARs above
// 4 GiB do not fit a memory window).
void FirmwareWindows(MachineDesc& m) {
    std::set<PciAddress> cardAddresses;
    for (const CardDesc& c : m.cards) cardAddresses.insert(c.function.address);
    for (FunctionDesc& bridge : m.functions) {
        if (bridge.headerType != PCICFG_HEADER_TYPE_BRIDGE || bridge.memoryWindow) continue;
        const uint8_t secondary = bridge.busNumbers[1];
        const uint8_t subordinate = bridge.busNumbers[2];
        // The range from secondary to subordinate takes in the buses behind nested bridges too, so
        // the order in which bridges are handled does not matter. A secondary bus of 0 means that
        // nothing is behind the bridge.
        const auto behind = [&](const PciAddress& a) {
            return secondary != 0 && a.bus >= secondary && a.bus <= subordinate;
        };
        // These start values keep `low` above `high` until a first range is taken; the test after
        // the loops uses that to see that nothing was found.
        uint64_t low = UINT64_MAX;
        uint64_t high = 0;
        const auto take = [&](uint64_t first, uint64_t last) {
            if (last > 0xFFFFFFFF) return;
            low = std::min(low, first);
            high = std::max(high, last);
        };
        for (const CardDesc& c : m.cards)
            if (c.bar0 != 0 && behind(c.function.address))
                take(c.bar0, c.bar0 + c.windowLength - 1);
        // Cards are left out here because the loop above took their whole windows.
        for (const FunctionDesc& f : m.functions)
            if (behind(f.address) && cardAddresses.count(f.address) == 0)
                for (uint64_t base : MemoryBases(f)) take(base, base);
        // Set before the test below, so that a bridge with nothing behind it ends up with a
        // default window, the same as "none", and not with an unset one.
        BridgeWindow& w = bridge.memoryWindow.emplace();
        if (low > high) continue;
        // Rounds outwards to whole MiB. A card at 0xfe180000 with a length of 0x1000 gives
        // 0xfe100000 to 0xfe1fffff. The casts lose nothing, as `take` dropped every range that
        // ends above 4 GiB.
        w.first = static_cast<uint32_t>(low & ~uint64_t{PCICFG_WINDOW_GRANULE - 1});
        w.last = static_cast<uint32_t>(high | (PCICFG_WINDOW_GRANULE - 1));
    }
}

MachineDesc Read(const std::string& path, const toml::table& root) {
    MachineDesc m;
    // Made absolute against the current directory, and used below to find a registry file given by
    // a relative path.
    m.path = fs::absolute(path).lexically_normal().string();
    Table t(root, "the machine file");
    if (const toml::node* n = t.Take("os")) m.os = Os(*n);
    if (const toml::node* n = t.Take("root_buses")) m.rootBuses = RootBuses(*n);

    // Yields pointers into the parsed tree, in file order. Without the key the list is empty, but
    // the key still counts as known.
    const auto tables = [&](const char* key) {
        std::vector<const toml::table*> out;
        if (const toml::node* n = t.Take(key)) {
            const toml::array* a = n->as_array();
            if (a == nullptr || !a->is_array_of_tables())
                Throw(LineOf(*n), std::string("write each ") + key + " as a [[" + key + "]] table");
            for (const toml::node& e : *a) out.push_back(e.as_table());
        }
        return out;
    };
    for (const toml::table* f : tables("function")) m.functions.push_back(ReadFunction(*f));
    constexpr size_t kMaxCards = 32;
    for (const toml::table* c : tables("card")) {
        // Tested before the table is read, so card 33 is refused whatever it holds.
        if (m.cards.size() == kMaxCards)
            Throw(LineOf(*c), "a machine holds at most " + std::to_string(kMaxCards) + " cards");
        m.cards.push_back(ReadCard(*c));
        // This is a copy: a later change to the card's function does not reach this entry, nor the
        // other way round. CheckMachine and FirmwareWindows recognise such entries by their
        // address.
        m.functions.push_back(m.cards.back().function);
    }
    if (const toml::node* n = t.Take("registry")) {
        const toml::table* r = n->as_table();
        if (r == nullptr) Throw(LineOf(*n), "registry must be a table");
        Table reg(*r, "[registry]");
        const toml::node& file = reg.Need("file");
        const fs::path named = String(file, "file");
        // A relative name is taken from the machine file's folder, not the current directory:
        // "reg.txt" in /srv/box/pc.toml means /srv/box/reg.txt.
        const fs::path full = named.is_absolute() ? named : fs::path(m.path).parent_path() / named;
        const std::string shown = tarvexmsg::Echo(full.string(), tarvexmsg::kMostPathBytes);
        std::error_code ec;
        // The three tests below share this one result. Symbolic links are followed, so a link to a
        // regular file is accepted.
        const fs::file_status status = fs::status(full, ec);
        if (!fs::exists(status)) Throw(LineOf(file), "registry file " + shown + " does not exist");
        if (fs::is_directory(status))
            Throw(LineOf(file), "registry file " + shown + " is a folder, not a file");
        if (!fs::is_regular_file(status))
            Throw(LineOf(file),
                  "registry file " + shown + " is not a regular file (a pipe, socket or device)");
        m.registryFile = full.lexically_normal().string();
        reg.RejectUnknown();
    }
    t.RejectUnknown();
    // Comes before FirmwareWindows, so that windows are worked out only from addresses that do not
    // clash.
    CheckMachine(m);
    FirmwareWindows(m);
    return m;
}

}  // namespace

// Every failure returns false with `error` set. `out` is assigned only after the whole description
// has been read and checked, so a failed read leaves it as it was.
bool ReadMachineFile(const std::string& path, MachineDesc& out, std::string& error) {
    const std::string shown = tarvexmsg::Echo(path, tarvexmsg::kMostPathBytes);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "cannot open machine file " + shown + ": " +
                (fs::exists(path, ec) ? "not a regular file" : "no such file");
        return false;
    }
    // Sized on the file opened, and read no further than the limit if it grows.
    std::string text;
    switch (tarvexfile::ReadWholeFile(path, kMostMachineFileBytes, text)) {
        case tarvexfile::WholeFile::Read:
            break;
        case tarvexfile::WholeFile::NotOpened:
            error = "cannot open machine file " + shown;
            return false;
        case tarvexfile::WholeFile::TooLarge:
            error = "machine file " + shown + " is larger than " +
                    std::to_string(kMostMachineFileBytes >> 20) + " MB";
            return false;
        case tarvexfile::WholeFile::ReadFailed:
            error = "cannot read machine file " + shown;
            return false;
    }
    // Looks at the raw text, ahead of the parser. This call and the next fill `error` themselves,
    // so there is nothing to add on failure.
    if (!CheckNesting(text, shown, error)) return false;
    const std::optional<toml::table> root = ParseShallowToml(text, shown, error);
    if (!root) return false;
    // `root` has to live through Read, whose Table objects refer into it. FileError does not
    // derive from std::exception and so needs its own handler; the second one takes failures of
    // the libraries, such as memory running out.
    try {
        out = Read(path, *root);
        return true;
    } catch (const FileError& e) {
        error = shown + ":" + std::to_string(e.line) + ": " + e.message;
    } catch (const std::exception& e) {
        error = "cannot read machine file " + shown + ": " +
                tarvexmsg::Echo(e.what(), tarvexmsg::kMostPathBytes);
    }
    return false;
}

}  // namespace tarvexsim
