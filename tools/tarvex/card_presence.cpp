// SPDX-License-Identifier: MIT
#include "card_presence.h"

#include <cstdio>

#include "pci_config_space.h"
#include "tarvex_card.h"
#include "zyndrvx.h"
#include "zyndrvx_ext.h"

namespace tarvex {

std::string CardAbsence(int32_t id, const OrtexCardInfo& card) {
    char name[64];
    std::snprintf(name, sizeof name, "card %d at %02x:%02x.%x", id, card.bus, card.device,
                  card.function);
    uint32_t ids = 0;
    const bool read = PciCfgRead(card.bus, card.device, card.function, PCICFG_VENDOR_ID, &ids) != 0;
    const bool noFunction = !read && ZynDrvXLastErrorNoFunction() != 0;
    const std::string why = read ? "" : ZynDrvXLastError();
    // The layer keeps what it read of a function until the phase ends: the next check
    // reads the function again.
    RemoveZynDrvXDriver();
    const uint32_t expected = uint32_t{card.deviceId} << 16 | TARVEX_VENDOR_ID;
    std::string text = name;
    if (noFunction) return text + " is gone: its function left the PCI bus";
    if (!read) return text + " cannot be checked: " + why;
    if (ids == 0xFFFFFFFFu)
        return text + " no longer answers: its configuration space reads all ones";
    if (ids != expected) {
        char other[96];
        std::snprintf(other, sizeof other, " is gone: the function at its address is now %04x:%04x",
                      ids & 0xFFFFu, ids >> 16);
        return text + other;
    }
    return "";
}

}  // namespace tarvex
