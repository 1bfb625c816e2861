// SPDX-License-Identifier: MIT
#include "machine_capture.h"

#include <algorithm>
#include <cinttypes>
#include <map>
#include <set>
#include <sstream>

#include "echo.h"
#include "format.h"
#include "pci_config_space.h"
#include "tarvex_card.h"

namespace tarvexsim {
namespace {

// Configuration space is little-endian: bytes 86 80 4e 24 give 0x244e8086. Bytes past the end of a
// short capture count as zero.
uint32_t Dword(const std::vector<uint8_t>& config, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && offset + i < config.size(); ++i)
        v |= uint32_t{config[offset + i]} << (8 * i);
    return v;
}

std::string Address(const PciAddress& a) {
    return tarvexmsg::Format("%02x:%02x.%x", a.bus, a.device, a.function);
}

// Raw dwords, one a line, as the sub-table of the function or card just begun.
std::string ConfigTable(const char* table, const std::vector<uint8_t>& config) {
    std::string out = std::string("[") + table + ".config]\n";
    for (size_t offset = 0; offset + 4 <= config.size() && offset < PCICFG_SPACE_SIZE; offset += 4)
        out += tarvexmsg::Format("0x%02x = 0x%08" PRIx32 "\n", static_cast<unsigned>(offset),
                                 Dword(config, offset));
    return out;
}

void Function(std::ostringstream& out, const CapturedFunction& f) {
    const uint32_t id = Dword(f.config, PCICFG_VENDOR_ID);
    // The vendor ID is the low half of the first dword and the device ID the high half: 0x244e8086
    // is vendor 8086, device 244e.
    const auto vendor = static_cast<uint16_t>(id), device = static_cast<uint16_t>(id >> 16);
    const uint8_t header = f.config.size() > PCICFG_HEADER_TYPE ? f.config[PCICFG_HEADER_TYPE] : 0;
    // Device IDs are unique only within a vendor, so another vendor's ID is not looked up. Zero
    // selects the [[function]] form below.
    const int kind = vendor == TARVEX_VENDOR_ID ? TarvexKindOf(device) : 0;
    if (kind != 0) {
        const uint32_t window = TarvexWindowLength(kind);
        uint32_t bar0 = Dword(f.config, PCICFG_BAR0) & ~uint32_t{TARVEX_BAR_FLAG_BITS};
        out << "\n[[card]]\naddress = \"" << Address(f.address) << "\"\n"
            << "kind = \"" << TarvexKindName(kind) << "\"\n";
        if (f.cardId)
            out << "card_id = " << *f.cardId << "\n";
        else
            out << "card_id = 0  # its window could not be read: the ID set on the card is not "
                   "known\n";
        // ReadCard refuses a bar0 that is not a multiple of the window length, so such a base is
        // kept as a comment and written as 0, which CheckMachine takes as not mapped. std::dec
        // puts the stream back for the decimal numbers that follow.
        if (bar0 % window != 0) {
            out << "# BAR0 0x" << std::hex << bar0 << std::dec
                << " is not aligned to the window: not mapped\n";
            bar0 = 0;
        }
        out << tarvexmsg::Format("bar0 = 0x%08" PRIx32 "\n", bar0);
    } else {
        // The dword at the revision ID holds the class code in its upper three bytes: 0x06040001
        // becomes class 060400.
        out << "\n[[function]]\naddress = \"" << Address(f.address) << "\"\n"
            << tarvexmsg::Format("id = \"%04x:%04x\"\n", vendor, device)
            << tarvexmsg::Format("class = \"%06" PRIx32 "\"\n",
                                 Dword(f.config, PCICFG_REVISION) >> 8)
            << "header_type = " << (header & PCICFG_HEADER_LAYOUT_MASK) << "\n";
    }
    // In TOML a key after the [card.config] or [function.config] header would belong to that
    // sub-table, so this one has to come before it.
    if ((header & PCICFG_HEADER_MULTIFUNCTION) != 0) out << "multifunction = true\n";
    out << ConfigTable(kind != 0 ? "card" : "function", f.config);
}

// Past the end this gives NUL, which matches no digit or separator, so the parsers below fail on a
// short line without testing its length.
char At(const std::string& text, size_t at) {
    return at < text.size() ? text[at] : '\0';
}

// Exactly `digits` hexadecimal digits at `at`, in either case as lspci -F reads them:
// no sign, space or 0x before them.
bool Hex(const std::string& text, size_t at, size_t digits, unsigned& value) {
    value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const char c = At(text, i);
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return false;
        value = value << 4 | static_cast<unsigned>(d);
    }
    return true;
}

bool HexByte(const std::string& text, size_t at, uint8_t& value) {
    unsigned v = 0;
    if (!Hex(text, at, 2, v)) return false;
    value = static_cast<uint8_t>(v);
    return true;
}

// "[DDDD:]BB:DD.F" as lspci begins a function, then a space and the function's
// description: lspci -F passes over an address with nothing after it.
bool AddressLine(const std::string& line, PciAddress& address, std::string& why) {
    unsigned domain = 0, bus = 0, device = 0, function = 0;
    // A colon at index 4 marks a four-digit domain: in "0000:00:1f.3" the bus starts at 5, while
    // in "00:1f.3" index 4 is the last digit of the device.
    const size_t at = At(line, 4) == ':' ? 5 : 0;
    const size_t end = at + 7;
    if ((at != 0 && !Hex(line, 0, 4, domain)) || !Hex(line, at, 2, bus) ||
        At(line, at + 2) != ':' || !Hex(line, at + 3, 2, device) || At(line, at + 5) != '.' ||
        !Hex(line, at + 6, 1, function) || At(line, end) != ' ') {
        why =
            "expected an address line such as \"00:1f.3 ...\" or a line \"OO: BB BB ...\" of "
            "configuration bytes";
        return false;
    }
    if (domain != 0) {
        why = tarvexmsg::Format(
            "function %04x:%02x:%02x.%x is in PCI domain %04x; the simulated machine has "
            "domain 0 only",
            domain, bus, device, function, domain);
        return false;
    }
    // PCI has five bits of device and three of function, so "00:20.0", device 32, is refused.
    if (device > 31 || function > 7) {
        why = "no PCI function at " + line.substr(0, end);
        return false;
    }
    address = {static_cast<uint8_t>(bus), static_cast<uint8_t>(device),
               static_cast<uint8_t>(function)};
    return true;
}

// The buses that no bridge of the dump leads to: the platform's root buses.
std::vector<uint8_t> RootBuses(const std::vector<CapturedFunction>& functions) {
    // Bus 0 counts as a root even when the dump shows no function on it.
    std::set<uint8_t> buses{0}, reached;
    for (const CapturedFunction& f : functions) {
        buses.insert(f.address.bus);
        const uint8_t header = f.config.size() > PCICFG_HEADER_TYPE
                                   ? f.config[PCICFG_HEADER_TYPE] & PCICFG_HEADER_LAYOUT_MASK
                                   : 0;
        // A bridge leads to the buses from its secondary to its subordinate number: 1 and 3 mark
        // 1, 2 and 3 as reached. A secondary bus of 0 marks none. The counter is wider than a byte
        // so that a subordinate bus of 255 still ends the loop.
        if (header == PCICFG_HEADER_TYPE_BRIDGE && f.config.size() > PCICFG_SUBORDINATE_BUS)
            for (unsigned b = f.config[PCICFG_SECONDARY_BUS];
                 b != 0 && b <= f.config[PCICFG_SUBORDINATE_BUS]; ++b)
                reached.insert(static_cast<uint8_t>(b));
    }
    std::vector<uint8_t> roots;
    // A set iterates in ascending order, which the root_buses key of a machine file requires.
    for (uint8_t b : buses)
        if (b == 0 || reached.count(b) == 0) roots.push_back(b);
    return roots;
}

}  // namespace

std::string MachineFileText(const CapturedMachine& m) {
    std::ostringstream out;
    out << "# " << m.origin << "\n";
    bool partial = false;
    for (const CapturedFunction& f : m.functions)
        partial = partial || f.config.size() < PCICFG_SPACE_SIZE;
    if (partial)
        out << "# Some functions show less than 256 bytes of configuration space (without root "
               "the\n"
               "# kernel shows the first 64): the rest reads as zero here.\n";
    out << "os = [" << m.os.major << ", " << m.os.minor << "]\n";
    out << "root_buses = [";
    for (size_t i = 0; i < m.rootBuses.size(); ++i)
        out << (i ? ", " : "") << tarvexmsg::Format("0x%02x", m.rootBuses[i]);
    out << "]\n";
    for (const CapturedFunction& f : m.functions) Function(out, f);
    return out.str();
}

bool ParseLspciDump(const std::string& text, const std::string& name, CapturedMachine& out,
                    std::string& error) {
    const std::string shown = tarvexmsg::Echo(name, tarvexmsg::kMostPathBytes);
    std::vector<CapturedFunction> functions;
    std::set<PciAddress> seen;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) {
        error = shown + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    // A blank line ends a function: lspci -F gives the lines after it to no function
    // until the next address line.
    bool open = false;
    while (std::getline(in, line)) {
        ++number;
        // A dump with Windows line ends leaves a carriage return here, which would hide blank
        // lines and upset the exact length test on byte lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            open = false;
            continue;
        }
        if (line[0] == '\t') {
            // lspci -v, -vv and -vvv describe the function between its address and its bytes.
            if (!open || !functions.back().config.empty())
                return fail(
                    "an indented line of lspci -v details belongs between an address line and "
                    "its configuration bytes");
            continue;
        }
        // An offset has two digits, or three from 0x100 on. The space after the colon tells a byte
        // line from an address line such as "00:1f.3 ...", whose first colon is at index 2 as
        // well.
        const size_t colon = line.find(':');
        const bool data = colon == 2 || colon == 3;
        if (data && line.size() > colon + 1 && line[colon + 1] == ' ' &&
            line.find('.') == std::string::npos) {
            if (functions.empty()) return fail("configuration bytes before the first address line");
            if (!open)
                return fail("configuration bytes after a blank line, before any address line");
            unsigned offset = 0;
            if (!Hex(line, 0, colon, offset)) return fail("an offset must be hexadecimal");
            std::vector<uint8_t>& config = functions.back().config;
            // The bytes read so far give the next offset, so a gap or a repeated line is refused:
            // after 00 comes 10, then 20.
            if (offset != config.size())
                return fail(
                    tarvexmsg::Format("configuration bytes at offset %x where offset %x comes next",
                                      offset, static_cast<unsigned>(config.size())));
            // Sixteen groups of a space and two digits: with a two-digit offset and its colon, 51
            // characters.
            if (line.size() != colon + 1 + 16 * 3)
                return fail("a line of configuration bytes holds 16 bytes");
            for (size_t i = 0; i < 16; ++i) {
                uint8_t byte;
                if (line[colon + 1 + 3 * i] != ' ' || !HexByte(line, colon + 2 + 3 * i, byte))
                    return fail(
                        "configuration bytes must be two hexadecimal digits each, separated by a "
                        "space");
                config.push_back(byte);
            }
            continue;
        }
        PciAddress address;
        std::string why;
        if (!AddressLine(line, address, why)) return fail(why);
        if (!seen.insert(address).second)
            return fail("function " + Address(address) + " appears twice");
        functions.push_back({address, {}, std::nullopt});
        open = true;
    }
    for (CapturedFunction& f : functions) {
        if (f.config.size() < PCICFG_HEADER_SIZE) {
            error = shown + ": function " + Address(f.address) +
                    " has fewer than 64 bytes of configuration space";
            return false;
        }
        // Extended configuration space is not simulated.
        f.config.resize(std::min<size_t>(f.config.size(), PCICFG_SPACE_SIZE));
    }
    if (functions.empty()) {
        error = shown + ": no function in the dump";
        return false;
    }
    out.origin = "Made by tarvex sim import from the lspci dump " + shown;
    // MachineFileText writes only the major and minor version; Os gets the platform 2 back from a
    // major version of 5 or more.
    out.os = OsVersion{6, 2, 2};
    // Has to come before the move below, which empties the vector it reads.
    out.rootBuses = RootBuses(functions);
    out.functions = std::move(functions);
    return true;
}

}  // namespace tarvexsim
