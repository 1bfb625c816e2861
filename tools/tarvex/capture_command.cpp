// SPDX-License-Identifier: MIT
// tarvex sim capture and tarvex sim import: a PC's PCI functions as a machine file,
// so that the simulator runs as that PC: read from this machine through the driver
// layer, or from an lspci dump sent by a user.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cli.h"
#include "machine_capture.h"
#include "ortex.h"
#include "ortex_ext.h"
#include "zyndrvx_ext.h"

namespace tarvex {
namespace {

// This is 67,108,864 bytes. SimImport refuses a larger dump before it allocates a string for the
// text, and shifts the same constant back by 20 to print 64 in its message.
constexpr size_t kMostDumpBytes = 64u << 20;

// An empty output name means standard output, which is flushed but left open; a named file is
// created or truncated, and closed here.
int Write(const std::string& text, const std::string& output) {
    std::FILE* out = output.empty() ? stdout : std::fopen(output.c_str(), "w");
    if (out == nullptr) return CannotWrite(output, std::strerror(errno));
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The three results are taken in separate statements so that a failed write still reaches
    // fclose. Buffered text may meet a full disk only at the flush or the close, so a complete
    // fwrite alone proves nothing.
    const bool flushed = std::fflush(out) == 0;
    const bool closed = output.empty() || std::fclose(out) == 0;
    if (!written || !flushed || !closed)
        return CannotWrite(output.empty() ? "standard output" : output, std::strerror(errno));
    return kExitOk;
}

// The ID each card reported, from an open of the cards, by bus << 8 | devfn.
std::map<uint16_t, int> CardIds() {
    std::map<uint16_t, int> ids;
    Ortex_open2();
    for (int32_t position = 0; position < Ortex_ext_cardcount(); ++position) {
        OrtexCardStatus card{};
        card.size = sizeof card;
        // A card without an ID gets no entry, so SimCapture later leaves that function's cardId
        // alone. The key packs the address: 02:03.1 becomes 0x0200 | 0x18 | 1 = 0x0219.
        if (Ortex_ext_cardstatus(position, &card) == 0 && card.cardId >= 0)
            ids[static_cast<uint16_t>(card.bus << 8 | card.device << 3 | card.function)] =
                card.cardId;
    }
    Ortex_close2();
    return ids;
}

}  // namespace

int SimCapture(const std::string& output) {
    tarvexsim::CapturedMachine machine;
    // CardIds opens the cards and closes them again before the configuration space is walked; only
    // the map is kept.
    const std::map<uint16_t, int> ids = CardIds();
    ZynDrvXSettings settings{};
    settings.size = sizeof settings;
    ZynDrvXGetSettings(&settings);
    machine.origin =
        std::string("Captured by tarvex sim capture from ") +
        (*settings.simMachine != '\0' ? std::string("the simulated machine ") + settings.simMachine
                                      : std::string("the PCI bus of this machine"));
    ZynDrvXOsVersion version{};
    version.size = sizeof version;
    if (ZynDrvXGetOsVersion(&version) != 0)
        machine.os = {version.major, version.minor, version.platformId};
    uint8_t roots[256];
    // The count returned is cut to 256 so that the range never runs past the buffer, even if there
    // are more root buses than it holds.
    machine.rootBuses.assign(roots, roots + std::min<uint32_t>(ZynDrvXRootBuses(roots, 256), 256));

    // The first call only asks for the count, the second fills the vector. The functions present
    // may change in between: the smaller of both counts is kept, so no unfilled entry is left at
    // the end.
    std::vector<uint16_t> functions(ZynDrvXFunctions(nullptr, 0));
    functions.resize(std::min<size_t>(
        ZynDrvXFunctions(functions.data(), static_cast<uint32_t>(functions.size())),
        functions.size()));
    bool partial = false;
    for (const uint16_t at : functions) {
        tarvexsim::CapturedFunction f;
        f.address = {static_cast<uint8_t>(at >> 8), static_cast<uint8_t>((at >> 3) & 31),
                     static_cast<uint8_t>(at & 7)};
        // Reads up to 64 dwords and stops at the first failure, where PciCfgRead returns 0. The
        // bytes held are therefore an unbroken run from offset 0, and their number tells how far
        // reading got.
        for (uint16_t offset = 0; offset < 256; offset += 4) {
            uint32_t dword;
            if (PciCfgRead(f.address.bus, f.address.device, f.address.function, offset, &dword) ==
                0)
                break;
            // The lowest byte goes first, as configuration space is laid out: 0x12345678 is stored
            // as 78 56 34 12.
            for (unsigned i = 0; i < 4; ++i)
                f.config.push_back(static_cast<uint8_t>(dword >> (8 * i)));
        }
        if (f.config.size() < 64) continue;  // gone, or not readable at all
        partial = partial || f.config.size() < 256;
        if (const auto id = ids.find(at); id != ids.end()) f.cardId = id->second;
        machine.functions.push_back(std::move(f));
    }
    if (machine.functions.empty())
        return Error("no PCI function could be read: %s", ZynDrvXLastError());
    if (partial)
        std::fprintf(
            stderr,
            "tarvex: without root the kernel shows only the first 64 bytes of configuration space; "
            "the machine file holds those\n");
    return Write(tarvexsim::MachineFileText(machine), output);
}

int SimImport(const Operands& args, const std::string& output) {
    if (args.size() != 1) return UsageError("sim", "expected import DUMP");
    const std::string path = args[0];
    // Only a regular file is opened, so that a FIFO in its place cannot hang the tool.
    std::error_code ec;
    // The error_code overload does not throw. A missing file is tested before ec, so that it gets
    // its own message.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return Error("%s does not exist", Shown(path.c_str()).c_str());
    if (ec) return Error("cannot read %s: %s", Shown(path.c_str()).c_str(), ec.message().c_str());
    if (!std::filesystem::is_regular_file(status))
        return Error("%s is not a regular file", Shown(path.c_str()).c_str());
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMostDumpBytes)
        return Error("%s is larger than %u MB", Shown(path.c_str()).c_str(),
                     static_cast<unsigned>(kMostDumpBytes >> 20));
    std::ifstream in(path, std::ios::binary);
    // The size is known, so one read must deliver exactly that many bytes; a file that could not
    // be opened or has shrunk since fails here. Binary mode keeps line-end translation from making
    // the text shorter than its size.
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        return Error("cannot read %s", Shown(path.c_str()).c_str());
    tarvexsim::CapturedMachine machine;
    std::string error;
    if (!tarvexsim::ParseLspciDump(text, path, machine, error)) return Error("%s", error.c_str());
    return Write(tarvexsim::MachineFileText(machine), output);
}

}  // namespace tarvex
