// SPDX-License-Identifier: MIT
#include "support/fake_sysfs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fake {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kIo = 0x40101;   // IORESOURCE_IO, sized
constexpr uint64_t kMem = 0x40200;  // IORESOURCE_MEM, sized

// Truncating an existing file keeps its mode, so permissions set by CloseConfig or OpenResource
// survive later rewrites. A failure marks the running test as failed but does not stop it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

}  // namespace

// A new function starts with 256 zero bytes of configuration space, and its files exist at once.
// It keeps a reference to its owner, which must therefore outlive it.
Function::Function(FakeSysfs& owner, std::string address)
    : owner_(owner), address_(std::move(address)), config_(256, 0) {
    fs::create_directories(Dir());
    Write();
}

// The path stays valid after MoveInto, which leaves a symbolic link here to the folder's new
// place.
std::string Function::Dir() const {
    return owner_.DevicesDir() + "/0000:" + address_;
}

// Stores the value little-endian, as configuration space is laid out: Ids(0x1234, 0x5678) passes
// 0x56781234, which becomes the bytes 34 12 78 56. Bytes past the end of config_ are dropped.
Function& Function::Dword(uint8_t offset, uint32_t value) {
    for (unsigned i = 0; i < 4 && offset + i < config_.size(); ++i)
        config_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    Write();
    return *this;
}

Function& Function::Ids(uint16_t vendor, uint16_t device) {
    return Dword(0x00, uint32_t{device} << 16 | vendor);
}

Function& Function::Class(uint32_t classCode) {
    // The class code takes the upper three bytes, and the revision already in the lowest byte is
    // kept: class 0x060400 with revision 2 gives 0x06040002.
    return Dword(0x08, classCode << 8 | config_[0x08]);
}

Function& Function::Revision(uint8_t revision) {
    config_[0x08] = revision;
    Write();
    return *this;
}

Function& Function::Header(uint8_t headerType) {
    config_[0x0E] = headerType;
    Write();
    return *this;
}

Function& Function::Command(uint16_t command) {
    config_[0x04] = static_cast<uint8_t>(command);
    config_[0x05] = static_cast<uint8_t>(command >> 8);
    Write();
    return *this;
}

Function& Function::Subsystem(uint16_t vendor, uint16_t device) {
    return Dword(0x2C, uint32_t{device} << 16 | vendor);
}

Function& Function::Interrupt(uint8_t pin, uint8_t line) {
    config_[0x3C] = line;
    config_[0x3D] = pin;
    Write();
    return *this;
}

Function& Function::Buses(uint8_t primary, uint8_t secondary, uint8_t subordinate) {
    // The register's top byte, at 0x1B, becomes zero. The bus number attributes appear only once
    // the header type is 1, but Header and Buses may be called in either order, since both end in
    // Write.
    return Dword(0x18, uint32_t{subordinate} << 16 | uint32_t{secondary} << 8 | primary);
}

// Overwrites the IDs, header type and BARs too, but leaves resources_ alone, so the resource file
// still lists the ranges set before.
Function& Function::Fill(uint8_t byte) {
    std::fill(config_.begin(), config_.end(), byte);
    Write();
    return *this;
}

// Growing adds zero bytes and shrinking drops the tail, whose attributes then read as 0. Revision,
// Header, Command and Interrupt index config_ directly, so it must still cover their offsets when
// they are called.
Function& Function::ConfigSize(size_t size) {
    config_.resize(size, 0);
    Write();
    return *this;
}

Function& Function::MemBar(int index, uint64_t start, uint64_t length) {
    // The end is inclusive: 0x400 bytes at 0xfd000000 end at 0xfd0003ff.
    resources_[index] = {start, start + length - 1, kMem};
    // Set before Dword, whose Write puts this bit and the new range on disk together. A later
    // Command call replaces the whole register, this bit included.
    config_[0x04] |= 0x02;  // the memory decoding that an assigned BAR has
    // The low four bits are the BAR's type flags; zero means 32-bit, not prefetchable memory. Only
    // the lower half of a 64-bit start fits here, while the resource file has all of it.
    Dword(static_cast<uint8_t>(0x10 + 4 * index), static_cast<uint32_t>(start & ~0xFull));
    // The kernel maps resourceN from the start of the page that holds the BAR.
    WriteFile(Dir() + "/resource" + std::to_string(index),
              std::vector<uint8_t>((start & 0xFFF) + length, 0));
    return *this;
}

Function& Function::IoBar(int index, uint64_t start, uint64_t length) {
    resources_[index] = {start, start + length - 1, kIo};
    // Bit 0 marks an I/O BAR, so a start of 0xe000 is stored as 0xe001. The command register is
    // left as it is.
    Dword(static_cast<uint8_t>(0x10 + 4 * index), static_cast<uint32_t>(start | 1));
    WriteFile(Dir() + "/resource" + std::to_string(index), std::vector<uint8_t>(length, 0));
    return *this;
}

// In a chain of bridges, place the upper ones first: a bridge not yet nested is put directly under
// the root bus named by the first two digits of its address, and calling Behind on it afterwards
// fails.
Function& Function::Behind(Function& bridge) {
    if (bridge.nested_.empty())
        bridge.MoveInto(owner_.root() + "/sys/devices/pci0000:" + bridge.address_.substr(0, 2));
    MoveInto(bridge.nested_);
    return *this;
}

void Function::MoveInto(const std::string& parent) {
    if (!nested_.empty()) {
        ADD_FAILURE() << address_ << " is nested already";
        return;
    }
    nested_ = parent + "/0000:" + address_;
    fs::create_directories(parent);
    // The rename must come before the link, since the link takes the path that the folder leaves
    // free. Files are then reached by both paths, as in the real sysfs, where device entries are
    // links into the device tree.
    fs::rename(Dir(), nested_);
    fs::create_directory_symlink(nested_, Dir());
}

Function& Function::CloseConfig() {
    fs::permissions(Dir() + "/config", fs::perms::owner_read | fs::perms::owner_write);
    return *this;
}

// The file must exist already, so call this after MemBar or IoBar for the same index; otherwise
// fs::permissions throws.
Function& Function::OpenResource(int index) {
    const auto all = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                     fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    fs::permissions(Dir() + "/resource" + std::to_string(index), all);
    return *this;
}

// Rebuilds the files from config_ and resources_ after each change, so the raw bytes and the text
// attributes agree.
void Function::Write() const {
    WriteFile(Dir() + "/config", config_);
    std::string text;
    for (const Resource& r : resources_) {
        char line[80];
        std::snprintf(line, sizeof line, "0x%016" PRIx64 " 0x%016" PRIx64 " 0x%016" PRIx64 "\n",
                      r.start, r.end, r.flags);
        text += line;
    }
    WriteFile(Dir() + "/resource", std::vector<uint8_t>(text.begin(), text.end()));

    // The attributes, which the kernel keeps from configuration space.
    const auto put = [this](const char* name, const std::string& line) {
        WriteFile(Dir() + "/" + name, std::vector<uint8_t>(line.begin(), line.end()));
    };
    const auto attribute = [&put](const char* name, unsigned digits, uint32_t value) {
        char line[16];
        std::snprintf(line, sizeof line, "0x%0*x\n", static_cast<int>(digits), value);
        put(name, line);
    };
    const auto number = [&put](const char* name, uint32_t value) {
        put(name, std::to_string(value) + "\n");
    };
    // Reads little-endian, and bytes past the end of a shortened configuration space count as 0.
    const auto at = [this](size_t offset, size_t bytes) {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes && offset + i < config_.size(); ++i)
            v |= uint32_t{config_[offset + i]} << (8 * i);
        return v;
    };
    attribute("vendor", 4, at(0x00, 2));
    attribute("device", 4, at(0x02, 2));
    attribute("revision", 2, at(0x08, 1));
    // The three bytes from 0x09 leave out the revision at 0x08.
    attribute("class", 6, at(0x09, 3));
    attribute("subsystem_vendor", 4, at(0x2C, 2));
    attribute("subsystem_device", 4, at(0x2E, 2));
    // The kernel's IRQ, here the interrupt line of a function with an interrupt pin.
    number("irq", at(0x3D, 1) != 0 ? at(0x3C, 1) : 0);
    // Bit 7 of the header type only marks a device with several functions, so it is masked off:
    // 0x81 is a bridge just as 0x01 is.
    if ((at(0x0E, 1) & 0x7F) == 1) {
        number("secondary_bus_number", at(0x19, 1));
        number("subordinate_bus_number", at(0x1A, 1));
    }
}

FakeSysfs::FakeSysfs() {
    std::string pattern = (fs::temp_directory_path() / "fake-sysfs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    // mkdtemp creates the folder with mode 0700; mode 0755 lets processes of other users reach the
    // tree too.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(DevicesDir());
}

FakeSysfs::~FakeSysfs() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

// Adding an address again returns the same function with its settings intact. Each one is
// allocated on its own, so references handed out earlier stay valid as more are added.
Function& FakeSysfs::Add(const std::string& address) {
    auto& slot = functions_[address];
    if (!slot) slot = std::make_unique<Function>(*this, address);
    return *slot;
}

// Creates a root bus with no functions on it; bus 10 becomes pci0000:0a.
void FakeSysfs::Root(uint8_t bus) {
    char name[16];
    std::snprintf(name, sizeof name, "pci0000:%02x", bus);
    fs::create_directories(fs::path(root_) / "sys/devices" / name);
}

// Replaces any earlier value, and the destructor does not unset it.
void FakeSysfs::Use() const {
    ::setenv("ZYNDRVX_ROOT", root_.c_str(), 1);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<uint8_t> FakeSysfs::File(const std::string& address, const std::string& name) const {
    std::ifstream in(DevicesDir() + "/0000:" + address + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fake
