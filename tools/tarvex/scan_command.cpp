// SPDX-License-Identifier: MIT
// tarvex scan: the device records of the PCI discovery, one line each in the form of
// `lspci -n`, in the order the library found them.
#include <getopt.h>

#include <cstdio>
#include <string>

#include "cli.h"
#include "ortex_ext.h"

namespace tarvex {
namespace {

// Has the library scan the PCI buses, then fetches the records by index and prints them as
// lspci-like lines or as a JSON array. RunScan does a header scan first and a full scan after it
// only for --verbose, whose count then replaces the first. The details and the bus tree are read
// from the library after that scan, so the scan must come before any printing.
void PrintHelp() {
    std::printf(
        "Usage: tarvex scan [-v|--verbose] [-j|--json]\n"
        "\n"
        "Scans the PCI buses as the card library does at its first open and prints one\n"
        "line per function found, in the form of 'lspci -n':\n"
        "\n"
        "  BB:DD.F CCCC: VVVV:DDDD (rev RR)\n"
        "\n"
        "bus, device and function; base class and subclass; vendor and device ID; the\n"
        "revision only where it is not zero. Lines come in scan order: bus 0, then the\n"
        "buses behind each bridge, depth first, then each other root bus with its tree.\n"
        "Device 31 function 7 of a bus (devfn 255) is never probed. A function whose\n"
        "configuration space this user may not read is listed, as lspci lists it, from\n"
        "what the kernel shows every user (--verbose says so).\n"
        "\n"
        "Options:\n"
        "  -v, --verbose  add the header type, interrupt line, BAR0..BAR5, ROM base and\n"
        "                 registry data (description, hardware key, class GUID) of each\n"
        "                 function, and the bus tree\n"
        "  -j, --json     the functions as a JSON array of {address, class, vendor,\n"
        "                 device, revision, bar0}\n"
        "  -h, --help     show this help and exit\n"
        "\n"
        "Examples:\n"
        "  tarvex scan\n"
        "  diff <(tarvex scan | sort) <(lspci -n | grep -v '^..:1f\\.7 ' | sort)\n");
}

// The shift drops the lowest byte of the class code, the programming interface: 0x060400 prints as
// 0604, a PCI bridge.
void PrintFunction(const OrtexPciFunction& f) {
    std::printf("%02x:%02x.%x %04x: %04x:%04x", f.bus, f.device, f.function, f.classCode >> 8,
                f.vendorId, f.deviceId);
    // Offset 0x08 of the configuration header is the revision ID; zero is left out, as lspci does.
    if (const unsigned revision = f.config[0x08]; revision != 0)
        std::printf(" (rev %02x)", revision);
    std::printf("\n");
}

void PrintDetails(const OrtexPciFunction& f) {
    // Bit 7 of the header type marks a multi-function device and stays in the number printed: 0x81
    // shows as "81 (multi-function)".
    std::printf("\tSubsystem %04x:%04x, header type %02x%s, interrupt line %u%s\n", f.subVendorId,
                f.subSystemId, f.headerType, (f.headerType & 0x80) != 0 ? " (multi-function)" : "",
                f.irqLine, (f.flags & 1) != 0 ? ", bus mastering" : "");
    std::printf("\t");
    for (int i = 0; i < 6; ++i) std::printf("BAR%d %08x%s", i, f.bar[i], i < 5 ? " " : "\n");
    std::printf("\tROM %08x\n", f.romBase);
    // An empty headerError means there is no partial read to report.
    if (f.headerError[0] != '\0')
        std::printf("\tHeader read in part only (Command, BARs and ROM unknown): %s\n",
                    f.headerError);
    PrintRegistryData(f);
}

// Nesting shows by indentation alone, two spaces for each level of depth, so a bus at depth 2
// starts after four spaces. The lines keep the library's index order.
void PrintBusTree() {
    std::printf("\nBus tree:\n");
    const int32_t count = Ortex_ext_buscount();
    for (int32_t i = 0; i < count; ++i) {
        OrtexPciBus b{};
        b.size = sizeof b;
        // A record that cannot be fetched ends the tree early; the command still returns success.
        if (Ortex_ext_bus(i, &b) != 0) break;
        const std::string indent(static_cast<size_t>(b.depth) * 2, ' ');
        // A bus without a bridge above it is a root bus, so there is no bridge address and no
        // primary or secondary number to show.
        if (b.hasBridge == 0)
            std::printf("%sbus %02x, subordinate %02x\n", indent.c_str(), b.number, b.subordinate);
        else
            std::printf(
                "%sbus %02x behind %02x:%02x.%x: primary %02x, secondary %02x, "
                "subordinate %02x\n",
                indent.c_str(), b.number, b.bridgeBus, b.bridgeDevice, b.bridgeFunction, b.primary,
                b.secondary, b.subordinate);
    }
}

}  // namespace

int RunScan(int argc, char** argv) {
    bool verbose = false, json = false;
    Operands args;
    if (const int status = ParseOptions(argc, argv, "scan", PrintHelp,
                                        {{"verbose", 'v', &verbose}, {"json", 'j', &json}}, args);
        status >= 0)
        return status;
    if (!args.empty())
        return UsageError("scan", "unexpected argument '%s'", Shown(args[0]).c_str());

    // Every field printed lies in the configuration header; only --verbose shows
    // registry data.
    int32_t count = Ortex_ext_scanheaders();
    if (verbose) count = Ortex_ext_scan();
    // The library's reason is appended after a colon only when it gives one.
    if (count == 0) {
        const std::string why = Ortex_ext_scanerror();
        return Error("no PCI function found%s%s", why.empty() ? "" : ": ", why.c_str());
    }
    // JSON is handled first, so with both options the array is printed alone, without details or
    // bus tree, and stays parseable.
    if (json) {
        std::printf("[");
        for (int32_t i = 0; i < count; ++i) {
            OrtexPciFunction f{};
            f.size = sizeof f;
            if (Ortex_ext_device(i, &f) != 0) break;
            // The comma goes before each object but the first, so none trails the last. JSON has
            // no hexadecimal numbers, so the values are decimal: class 0604 becomes 1540.
            std::printf(
                "%s\n  {\"address\": \"%02x:%02x.%x\", \"class\": %u, \"vendor\": %u, "
                "\"device\": %u, \"revision\": %u, \"bar0\": %u}",
                i == 0 ? "" : ",", f.bus, f.device, f.function, f.classCode >> 8, f.vendorId,
                f.deviceId, f.config[0x08], f.bar[0]);
        }
        std::printf("%s]\n", count > 0 ? "\n" : "");
        return kExitOk;
    }
    for (int32_t i = 0; i < count; ++i) {
        OrtexPciFunction f{};
        f.size = sizeof f;
        if (Ortex_ext_device(i, &f) != 0) break;
        PrintFunction(f);
        if (verbose) PrintDetails(f);
    }
    if (verbose) PrintBusTree();
    return kExitOk;
}

}  // namespace tarvex
