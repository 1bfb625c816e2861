#include "config_space.h"

namespace tarvexsim {
namespace {

void Put16(ConfigSpace& c, unsigned offset, uint16_t v) {
    c[offset] = static_cast<uint8_t>(v);
    c[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(ConfigSpace& c, unsigned offset, uint32_t v) {
    Put16(c, offset, static_cast<uint16_t>(v));
    Put16(c, offset + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

ConfigSpace BuildConfigSpace(const FunctionDesc& f) {
    ConfigSpace c{};
    Put16(c, 0x00, f.vendorId);
    Put16(c, 0x02, f.deviceId);
    Put16(c, 0x04, f.command);
    Put16(c, 0x06, f.status);
    Put32(c, 0x08, f.classCode << 8 | f.revision);
    c[0x0E] = static_cast<uint8_t>(f.headerType | (f.multifunction ? 0x80 : 0));
    for (size_t k = 0; k < f.bars.size(); ++k)
        Put32(c, 0x10 + 4 * static_cast<unsigned>(k), f.bars[k]);
    if (f.headerType == 1 || f.headerType == 2) {
        c[0x18] = f.busNumbers[0];
        c[0x19] = f.busNumbers[1];
        c[0x1A] = f.busNumbers[2];
    }
    Put16(c, 0x2C, f.subVendorId);
    Put16(c, 0x2E, f.subSystemId);
    Put32(c, f.headerType == 1 ? 0x38 : 0x30, f.rom);
    c[0x3C] = f.interruptLine;
    c[0x3D] = f.interruptPin;
    for (const auto& [offset, dword] : f.config) Put32(c, offset, dword);
    return c;
}

}  // namespace tarvexsim
