// SPDX-License-Identifier: MIT
#include "simulator.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "card_model.h"
#include "config_space.h"
#include "echo.h"
#include "fault_emulation.h"
#include "pci_bridge_window.h"
#include "pci_config_space.h"
#include "reg_file.h"
#include "registry_generator.h"
#include "shared_state.h"
#include "tarvex_card.h"
#include "trace.h"

namespace tarvexsim {

// Keeps the one simulated machine of this process and answers for it as the hardware would. Load
// reads the machine file, attaches the bench's state, builds a configuration space per function
// and starts the fault emulation. From then on configuration reads come from those images, and Map
// hands out addresses in a card's register window. Access and the card calls work on the attached
// state through the atomic pointer `state`, which KeepOnBench swaps when the bench has moved. The
// vectors `cards` and `windows` share their index with `desc.cards`.
struct Machine::Impl {
    MachineDesc desc;
    MachineOptions options;
    std::map<PciAddress, ConfigSpace> config;
    std::map<PciAddress, size_t> cardAt;  // index in desc.cards
    std::vector<EmulatedCard> cards;
    std::vector<uint8_t*> windows;  // per card, null until first mapped
    // The bench's state, and every one this process was attached to before: those
    // stay mapped, since an access under way on another thread may still use one.
    std::vector<std::unique_ptr<SharedState>> states;
    // Points at the entry of `states` in use. It is atomic because other threads may load it while
    // KeepOnBench stores a new one; `states` keeps the ownership.
    std::atomic<const SharedState*> state{nullptr};
    std::optional<tarvexreg::Registry>
        registry;  // from the .reg file at load, else generated when first asked

    // The presence of the card at `address`; a function that is no card is always there.
    CardPresence PresenceAt(const PciAddress& address) const {
        // The presence lives in the attached state and is loaded afresh at each call, so a change
        // made there shows at the next question.
        const auto it = cardAt.find(address);
        if (it == cardAt.end()) return kCardPresent;
        return static_cast<CardPresence>(state.load()->card(it->second).presence.load());
    }
};

namespace {

// Null until a Load has succeeded; then set once and neither replaced nor freed, so pointers
// handed out stay good.
Machine* s_machine = nullptr;

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, v);
    return text;
}

std::string FunctionName(uint8_t bus, uint8_t device, uint8_t function) {
    // Room for the widest case, where a message names an impossible function: "0000:ff:ff.ff" is
    // 13 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0000:%02x:%02x.%x", bus, device, function);
    return text;
}

// The registry entries Windows keeps for the functions as their configuration space
// shows them (raw dwords of the machine file included).
tarvexreg::Registry GeneratedRegistry(const MachineDesc& m,
                                      const std::map<PciAddress, ConfigSpace>& config,
                                      const std::string& pciIds) {
    // Configuration space is little-endian: the bytes 34 12 at `at` give 0x1234.
    const auto word = [](const ConfigSpace& c, size_t at) {
        return static_cast<uint16_t>(c[at] | c[at + 1] << 8);
    };
    std::vector<tarvexreg::RegistryDevice> devices;
    for (const auto& [address, c] : config) {
        tarvexreg::RegistryDevice d;
        d.bus = address.bus;
        d.device = address.device;
        d.function = address.function;
        d.vendorId = word(c, PCICFG_VENDOR_ID);
        d.deviceId = word(c, PCICFG_DEVICE_ID);
        d.revision = c[PCICFG_REVISION];
        // Three bytes, the lowest first: 00 00 03 becomes 0x030000.
        d.classCode = uint32_t{c[PCICFG_CLASS]} | uint32_t{c[PCICFG_CLASS + 1]} << 8 |
                      uint32_t{c[PCICFG_CLASS + 2]} << 16;
        d.subVendorId = word(c, PCICFG_SUBSYSTEM_VENDOR_ID);
        d.subSystemId = word(c, PCICFG_SUBSYSTEM_ID);
        devices.push_back(d);
    }
    return tarvexreg::GenerateRegistry(devices, tarvexreg::LayoutForVersion(m.os.major), pciIds);
}

// Why a bridge between the root bus and `bus` does not forward [first, last], the
// nearest first; "" when all do. A bus that no described bridge leads to has
// none above it.
std::string BridgesRefuse(const MachineDesc& m, const std::map<PciAddress, ConfigSpace>& config,
                          uint8_t bus, uint64_t first, uint64_t last) {
    // Bus numbers are 8 bits: a longer path runs in a circle.
    for (int depth = 0; depth < 256; ++depth) {
        // A root bus has no bridge above it, so the walk ends with nothing refused.
        if (std::find(m.rootBuses.begin(), m.rootBuses.end(), bus) != m.rootBuses.end()) break;
        // The bridge directly above `bus` is the one whose secondary bus number equals it. The
        // mask keeps only the layout part of the header type, as the byte also carries the
        // multi-function flag.
        const auto bridge = std::find_if(config.begin(), config.end(), [bus](const auto& entry) {
            const ConfigSpace& c = entry.second;
            return (c[PCICFG_HEADER_TYPE] & PCICFG_HEADER_LAYOUT_MASK) ==
                       PCICFG_HEADER_TYPE_BRIDGE &&
                   c[PCICFG_SECONDARY_BUS] == bus;
        });
        if (bridge == config.end()) break;
        const PciAddress& a = bridge->first;
        const std::string why = pcibridge::NotForwarded(FunctionName(a.bus, a.device, a.function),
                                                        bridge->second.data(), 0, first, last);
        if (!why.empty()) return why;
        // Goes one bus nearer to the root: with bus 3 behind 02:00.0 and bus 2 behind 00:01.0, the
        // walk runs 3, 2, 0. A circle ends after 256 rounds and counts as forwarding.
        bus = a.bus;
    }
    return "";
}

}  // namespace

Machine* Machine::Active() {
    return s_machine;
}

Machine* Machine::Load(const std::string& path, const MachineOptions& options, std::string& error) {
    if (path.empty()) {
        error = "no machine file given";
        return nullptr;
    }
    // Makes two spellings of one path, such as bench.txt and ./sub/../bench.txt, compare equal.
    // This works on the text alone: links are not resolved.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    if (s_machine != nullptr) {
        // Loading the same file again gives back the running machine with the options of its first
        // load; the new `options` are not looked at. It fails only when the bench has moved and
        // cannot be attached to again.
        if (s_machine->impl_->desc.path == absolute) {
            bool moved = false;
            return s_machine->KeepOnBench(moved, error) ? s_machine : nullptr;
        }
        error = "this process runs the simulated machine " +
                tarvexmsg::Echo(s_machine->impl_->desc.path, tarvexmsg::kMostPathBytes) +
                " and cannot switch to " + tarvexmsg::Echo(absolute, tarvexmsg::kMostPathBytes);
        return nullptr;
    }

    // Everything is built here first. A failure below returns with `s_machine` still null, so a
    // later Load starts from the beginning.
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!ReadMachineFile(path, impl->desc, error)) return nullptr;
    // Filling the optional here is what makes registry() return the file's entries later instead
    // of generating them.
    if (!impl->desc.registryFile.empty() &&
        !tarvexreg::ReadRegFile(impl->desc.registryFile, impl->registry.emplace(), error))
        return nullptr;
    const std::string statePath =
        options.privateState ? "" : SharedStatePath(options.stateDir, impl->desc.path);
    // The state sits on the heap, so this reference and the pointer stored below survive the
    // growth of `states`.
    auto& state = *impl->states.emplace_back(std::make_unique<SharedState>());
    if (!SharedState::Open(impl->desc, statePath, state, error)) return nullptr;
    impl->state.store(&state);

    for (const FunctionDesc& f : impl->desc.functions)
        impl->config[f.address] = BuildConfigSpace(f);
    for (const CardDesc& c : impl->desc.cards) {
        // Taken before the push_back, so the number is the position this card gets in `cards`, the
        // same as in `desc.cards`.
        impl->cardAt[c.function.address] = impl->cards.size();
        EmulatedCard e{};
        e.model = {c.cardId, c.connectors[0].loopback};
        e.kind = c.kind;
        // Microseconds to whole nanoseconds, rounded to the nearest: 1.5 gives 1500, and 0.0004
        // gives 0.
        e.writeGapNs = static_cast<uint64_t>(c.writeGapUs * 1000.0 + 0.5);
        impl->cards.push_back(e);
    }
    impl->windows.assign(impl->desc.cards.size(), nullptr);
    // Comes after the loop above because it gets the address of the cards' storage, which another
    // push_back could move.
    if (!StartFaultEmulation(&state, impl->cards.data(), error)) return nullptr;

    // The machine and its windows stay for the life of the process.
    auto* machine = new Machine();
    machine->impl_ = impl.release();
    s_machine = machine;
    return machine;
}

// Checks that the attached state is still the bench, and otherwise opens the state under the same
// path again. `moved` turns true only when a new state has been taken into use; on failure `state`
// still points at the old one.
bool Machine::KeepOnBench(bool& moved, std::string& error) {
    moved = false;
    const SharedState& current = *impl_->state.load();
    if (current.IsTheBench()) return true;
    auto state = std::make_unique<SharedState>();
    if (!SharedState::Open(impl_->desc, current.path(), *state, error)) return false;
    // The emulation is pointed at the new state before the other methods are, so a failure here
    // leaves `state` unchanged.
    if (!StartFaultEmulation(state.get(), impl_->cards.data(), error)) return false;
    impl_->state.store(state.get());
    // Moving the unique_ptr does not move the object, so the pointer stored just before stays
    // valid.
    impl_->states.push_back(std::move(state));
    moved = true;
    return true;
}

const MachineDesc& Machine::desc() const {
    return impl_->desc;
}

const tarvexreg::Registry& Machine::registry() const {
    // Generated at most once and then kept: later calls return the same object.
    if (!impl_->registry)
        impl_->registry = GeneratedRegistry(impl_->desc, impl_->config, impl_->options.pciIds);
    return *impl_->registry;
}

bool Machine::HasFunction(uint8_t bus, uint8_t device, uint8_t function) const {
    const PciAddress address{bus, device, function};
    // A card that is plugged in but does not answer still counts as there; only an unplugged one
    // is gone.
    return impl_->config.count(address) != 0 && impl_->PresenceAt(address) != kCardUnplugged;
}

bool Machine::ConfigRead(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset,
                         uint32_t& value, std::string& error) const {
    // Checked before the lookup, so an impossible number gets a message of its own rather than
    // "not in the machine".
    if (device > 31 || function > 7) {
        error = "no PCI function " + FunctionName(bus, device & 0xFF, function & 0xFF) +
                ": devices run from 0 to 31, functions from 0 to 7";
        return false;
    }
    if (offset % 4 != 0) {
        error = "configuration offset " + Hex(offset) + " is not a multiple of 4";
        return false;
    }
    const PciAddress address{bus, device, function};
    const auto it = impl_->config.find(address);
    const CardPresence presence = impl_->PresenceAt(address);
    if (it == impl_->config.end() || presence == kCardUnplugged) {
        error = "no PCI function " + FunctionName(bus, device, function) +
                " in the simulated machine " + impl_->desc.path +
                (it != impl_->config.end() ? " (its card was unplugged)" : "");
        return false;
    }
    // The sum is computed in unsigned int, so a 16-bit offset cannot wrap. With 256 bytes, offset
    // 252 passes (252 + 4 = 256) and 256 does not.
    if (offset + 4u > it->second.size()) {
        error = "configuration offset " + Hex(offset) + " is beyond the end of the " +
                "configuration space of " + FunctionName(bus, device, function) + " (256 bytes)";
        return false;
    }
    // A read that no device answers gives all ones on PCI and is no error to the caller. The
    // checks above still apply to such a card.
    if (presence == kCardNotAnswering) {
        value = 0xFFFFFFFF;
        return true;
    }
    const ConfigSpace& c = it->second;
    // Assembled byte by byte, the lowest first, so the result does not depend on the host's byte
    // order or alignment.
    value = uint32_t{c[offset]} | uint32_t{c[offset + 1u]} << 8 | uint32_t{c[offset + 2u]} << 16 |
            uint32_t{c[offset + 3u]} << 24;
    return true;
}

uint8_t* Machine::Map(uint64_t length, uint64_t physAddr, std::string& error) {
    const uint64_t last = physAddr + (length - 1);
    const std::vector<CardDesc>& cards = impl_->desc.cards;
    for (size_t i = 0; i < cards.size(); ++i) {
        const CardDesc& c = cards[i];
        // Compares the distance from the start of the window instead of computing its end, which
        // could overflow. For BAR0 at 0xF0000000 with length 0x10000, address 0xF000FFF0 lies at
        // 0xFFF0 and is inside. A BAR0 of 0 means no window to match.
        if (c.bar0 == 0 || physAddr < c.bar0 || physAddr - c.bar0 >= c.windowLength) continue;
        // The start is inside, so only the room left matters: at 0xFFF0 of 0x10000 bytes 0x10
        // remain, and a length of 0x20 is refused.
        if (length > c.windowLength - (physAddr - c.bar0)) {
            error = "window " + Hex(physAddr) + "-" + Hex(last) +
                    " runs past the end of BAR0 of the card at " +
                    FunctionName(c.function.address.bus, c.function.address.device,
                                 c.function.address.function) +
                    " (" + Hex(c.bar0) + "-" + Hex(c.bar0 + c.windowLength - 1) + ")";
            return nullptr;
        }
        if (impl_->PresenceAt(c.function.address) == kCardUnplugged) {
            error = "cannot map BAR0 of the card at " +
                    FunctionName(c.function.address.bus, c.function.address.device,
                                 c.function.address.function) +
                    ": the card was unplugged";
            return nullptr;
        }
        if ((impl_->config.at(c.function.address)[PCICFG_COMMAND] & PCICFG_COMMAND_MEMORY) == 0) {
            error = "cannot map BAR0 of the card at " +
                    FunctionName(c.function.address.bus, c.function.address.device,
                                 c.function.address.function) +
                    ": its memory decoding is off (Command register bit 1 is clear)";
            return nullptr;
        }
        // Asks for the card's whole window, not just the requested part, because the whole window
        // is what gets mapped below.
        const std::string bridges =
            BridgesRefuse(impl_->desc, impl_->config, c.function.address.bus, c.bar0,
                          c.bar0 + c.windowLength - 1);
        if (!bridges.empty()) {
            error = "cannot map BAR0 of the card at " +
                    FunctionName(c.function.address.bus, c.function.address.device,
                                 c.function.address.function) +
                    ": " + bridges;
            return nullptr;
        }
        // A reference into `windows`, so the window made at the first mapping is kept and every
        // later mapping of this card points into the same one.
        uint8_t*& window = impl_->windows[i];
        if (window == nullptr) {
            window = AddWindow(c.windowLength, static_cast<uint32_t>(i));
            if (window == nullptr) {
                error = "cannot reserve the register window of a simulated card";
                return nullptr;
            }
        }
        return window + (physAddr - c.bar0);
    }
    error = "window " + Hex(physAddr) + "-" + Hex(last) +
            " is not inside the BAR0 window of any card of the simulated machine " +
            impl_->desc.path;
    return nullptr;
}

uint8_t Machine::Access(size_t card, uint32_t offset, bool store, uint8_t value) {
    if (card >= impl_->cards.size()) return 0xFF;
    return EmulateAccess(static_cast<uint32_t>(card), offset, store, value, MonotonicNs());
}

namespace {

// What the registers of a card read in that state with those input levels.
CardSnapshot Snapshot(const CardModel& model, uint64_t state, uint64_t inputs) {
    CardSnapshot snap;
    for (size_t p = 0; p < snap.ports.size(); ++p) {
        const int port = static_cast<int>(p);
        snap.latches[p] = Latch(state, port);
        snap.ports[p] = PortValue(model, state, inputs, port);
        snap.inputs[p] = InputLevel(inputs, port);
    }
    // Read through the model like a register load, so the snapshot shows what a program would see.
    snap.direction =
        ModelLoad(model, state, inputs, TarvexRegisterOffset(TARVEX_REG_DIRECTION)).value;
    snap.status = StatusByte(state);
    return snap;
}

}  // namespace

CardSnapshot Machine::Card(size_t card) const {
    const SharedCard& s = impl_->state.load()->card(card);
    CardSnapshot snap = Snapshot(impl_->cards[card].model, s.state.load(), s.inputs.load());
    if (s.presence.load() != kCardPresent) {
        // A card that is not there keeps its latches, but every load reads all ones.
        snap.ports.fill(0xFF);
        snap.direction = 0xFF;
        snap.status = 0xFF;
    }
    // The counters are reported as they stand, even for a card whose registers were just replaced
    // by all ones.
    snap.counters = {s.accesses.load(), s.stray.load(), s.violations.load()};
    return snap;
}

CardSnapshot Machine::PowerOnCard(size_t card) const {
    // Computed from the model and the description alone; the attached state is neither read nor
    // changed.
    return Snapshot(impl_->cards[card].model, PowerOnState(),
                    PowerOnInputs(impl_->desc.cards[card]));
}

bool Machine::SetInputs(size_t card, int connector, const std::array<uint8_t, 3>& levels) {
    // Connectors count from 1: connector 1 covers ports 0 to 2, connector 2 ports 3 to 5.
    if (card >= impl_->cards.size() || (connector != 1 && connector != 2)) return false;
    SharedCard& s = impl_->state.load()->card(card);
    const CardModel& model = impl_->cards[card].model;
    uint64_t before = s.inputs.load();
    uint64_t after;
    // A failed exchange reloads `before`, and `after` is built from it again, so a level set at
    // the same time for the other connector is not lost.
    do {
        after = before;
        for (size_t i = 0; i < levels.size(); ++i)
            after = WithInputLevel(after, 3 * (connector - 1) + static_cast<int>(i), levels[i]);
    } while (!s.inputs.compare_exchange_weak(before, after));
    // Follows the exchange of the inputs because the model needs the exact change this call made.
    // When another thread or process alters `state` meanwhile, the new state is computed again
    // from the altered value, with the same `before` and `after`.
    uint64_t state = s.state.load();
    while (!s.state.compare_exchange_weak(state, ModelInputsChanged(model, state, before, after))) {
    }
    return true;
}

void Machine::PowerOn() {
    impl_->state.load()->PowerOn(impl_->desc);
}

bool Machine::SetPresence(size_t card, CardPresence presence) {
    if (card >= impl_->cards.size()) return false;
    // Windows already handed out stay mapped; Map and the configuration calls see the new presence
    // at their next call.
    impl_->state.load()->card(card).presence.store(presence);
    return true;
}

CardPresence Machine::Presence(size_t card) const {
    return static_cast<CardPresence>(impl_->state.load()->card(card).presence.load());
}

std::vector<TraceEntry> Machine::Trace(uint64_t from) const {
    return ReadTrace(*impl_->state.load(), from);
}

uint64_t Machine::TraceNext() const {
    return impl_->state.load()->header().traceNext.load();
}

std::string Machine::StatePath() const {
    return impl_->state.load()->path();
}

uint64_t Machine::AccessOverheadNs() const {
    // The namespace is needed: the bare name would find this method and call it without end.
    return tarvexsim::AccessOverheadNs();
}

uint64_t Machine::TimeEmptyAccessNs() const {
    return ProbeOverheadNs();
}

}  // namespace tarvexsim
