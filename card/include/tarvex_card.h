// SPDX-License-Identifier: MIT
/*
 * The TARVEX digital I/O card as software sees it: its PCI identity, its register
 * window and the meaning of its registers. Every part of this software that knows
 * a number of the card takes it from here.
 *
 * A card is a PCI function of vendor 0x534E. Its byte-wide registers lie 4 bytes
 * apart in the memory window that BAR0 points to: register n is the byte at offset
 * 4 * n. Registers 0-5 are the ports 1PA 1PB 1PC (connector 1, J6) and 2PA 2PB 2PC
 * (connector 2, J8), register 6 the direction/ID register, register 255 the
 * control/status register.
 */
#ifndef TARVEX_CARD_H
#define TARVEX_CARD_H

/* PCI identity: one vendor, two kinds of card. */
#define TARVEX_VENDOR_ID 0x534Eu
#define TARVEX_DEVICE_KIND1 0x0101u /* kind 1: a 4 MiB window, no access delay */
#define TARVEX_DEVICE_KIND2 0x494Fu /* kind 2: a 1 KiB window, a delay after each access */
#define TARVEX_CLASS_CODE 0x118000u /* data acquisition controller, other */
#define TARVEX_KIND1 1
#define TARVEX_KIND2 2

/* Length of the register window of each kind, from BAR0 with its low 4 bits clear. */
#define TARVEX_WINDOW_KIND1 0x400000u
#define TARVEX_WINDOW_KIND2 0x400u
#define TARVEX_BAR_FLAG_BITS 0xFu

/* Registers. */
#define TARVEX_REG_1PA 0
#define TARVEX_REG_1PB 1
#define TARVEX_REG_1PC 2
#define TARVEX_REG_2PA 3
#define TARVEX_REG_2PB 4
#define TARVEX_REG_2PC 5
#define TARVEX_PORT_COUNT 6
#define TARVEX_PORTS_PER_CONNECTOR 3
#define TARVEX_REG_DIRECTION 6
#define TARVEX_REG_CONTROL 255
#define TARVEX_REGISTER_STRIDE 4u /* register n at byte offset 4 * n */

/* Register 6: the direction bits of each connector (set = input) and the two card
 * ID bits, which are set on the card and ignore writes. */
#define TARVEX_DIRECTION_J6 0x07u
#define TARVEX_DIRECTION_J8 0x70u
#define TARVEX_ID_BIT_LOW 0x08u
#define TARVEX_ID_BIT_HIGH 0x80u

/* Commands written to register 255. The card decodes them bit by bit: bits 6-7
 * both set reset it, bit 3 writes the interrupt enable from bit 2, bits 0-1 both set
 * acknowledge. */
#define TARVEX_CMD_BITS_RESET 0xC0u
#define TARVEX_CMD_BIT_INT_WRITE 0x08u
#define TARVEX_CMD_BIT_INT_ON 0x04u
#define TARVEX_CMD_BITS_ACK 0x03u
#define TARVEX_CMD_RESET TARVEX_CMD_BITS_RESET
#define TARVEX_CMD_INT_ENABLE (TARVEX_CMD_BIT_INT_WRITE | TARVEX_CMD_BIT_INT_ON)
#define TARVEX_CMD_INT_DISABLE TARVEX_CMD_BIT_INT_WRITE
#define TARVEX_CMD_INT_ACK TARVEX_CMD_BITS_ACK

/* Status bits read from register 255. */
#define TARVEX_STATUS_INT_ENABLED 0x01u
#define TARVEX_STATUS_INPUTS_CHANGED 0x02u
#define TARVEX_STATUS_INT_PENDING 0x04u

/* Kind 2 needs this long after a register read before its next access, in
 * microseconds; after a write it needs the write-to-write delay, 1 us unless set. */
#define TARVEX_KIND2_READ_DELAY_US 1.0
#define TARVEX_KIND2_WRITE_DELAY_US 1.0

/* Byte offset of register n in the window. */
static inline unsigned TarvexRegisterOffset(unsigned reg) {
    return TARVEX_REGISTER_STRIDE * reg;
}

/* Kind 1 or 2 of a device ID; 0 when it is no TARVEX card. */
static inline int TarvexKindOf(unsigned deviceId) {
    return deviceId == TARVEX_DEVICE_KIND1   ? TARVEX_KIND1
           : deviceId == TARVEX_DEVICE_KIND2 ? TARVEX_KIND2
                                             : 0;
}

/* Whether a vendor and device ID are a TARVEX card. */
static inline int TarvexIsCard(unsigned vendorId, unsigned deviceId) {
    return vendorId == TARVEX_VENDOR_ID && TarvexKindOf(deviceId) != 0;
}

/* The device ID of kind 1 or 2. */
static inline unsigned TarvexDeviceOfKind(int kind) {
    return kind == TARVEX_KIND2 ? TARVEX_DEVICE_KIND2 : TARVEX_DEVICE_KIND1;
}

/* "0101" or "494f", as tools name a kind. */
static inline const char* TarvexKindName(int kind) {
    return kind == TARVEX_KIND2 ? "494f" : "0101";
}

/* The window length of kind 1 or 2. */
static inline unsigned TarvexWindowLength(int kind) {
    return kind == TARVEX_KIND2 ? TARVEX_WINDOW_KIND2 : TARVEX_WINDOW_KIND1;
}

/* The card ID, 0-3, from a value of register 6: bit 7 counts 2, bit 3 counts 1. */
static inline int TarvexCardId(unsigned direction) {
    return ((direction & TARVEX_ID_BIT_HIGH) != 0 ? 2 : 0) +
           ((direction & TARVEX_ID_BIT_LOW) != 0 ? 1 : 0);
}

/* The register 6 bits that an ID of 0-3 shows. */
static inline unsigned TarvexIdBits(int cardId) {
    return ((cardId & 2) != 0 ? TARVEX_ID_BIT_HIGH : 0u) |
           ((cardId & 1) != 0 ? TARVEX_ID_BIT_LOW : 0u);
}

/* The direction bits of connector 1 (J6) or 2 (J8). */
static inline unsigned TarvexDirectionMask(int connector) {
    return connector == 2 ? TARVEX_DIRECTION_J8 : TARVEX_DIRECTION_J6;
}

/* Register 6 as a direction command sends it, from the value read: input sets this
 * connector's three bits and sends every other bit back as read; output keeps only
 * the other connector's direction bits, sending this connector's bits and the ID
 * bits as 0. */
static inline unsigned TarvexDirectionValue(unsigned read, int connector, int input) {
    return input ? (read | TarvexDirectionMask(connector))
                 : (read & TarvexDirectionMask(connector == 2 ? 1 : 2));
}

/* The register 6 bit that sets the direction of port 0-5. */
static inline unsigned TarvexPortDirectionBit(int port) {
    return 1u << (port < TARVEX_PORTS_PER_CONNECTOR ? port : port + 1);
}

/* Register 3 * (connector - 1) + position of port A (0), B (1) or C (2). */
static inline int TarvexPortRegister(int connector, int position) {
    return TARVEX_PORTS_PER_CONNECTOR * (connector - 1) + position;
}

/* "1PA" .. "2PC", the label of port register 0-5; "" for any other. */
static inline const char* TarvexPortLabel(int reg) {
    static const char* const kLabels[TARVEX_PORT_COUNT] = {"1PA", "1PB", "1PC",
                                                           "2PA", "2PB", "2PC"};
    return reg >= 0 && reg < TARVEX_PORT_COUNT ? kLabels[reg] : "";
}

#endif
