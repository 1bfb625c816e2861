// SPDX-License-Identifier: MIT
/*
 * The offsets of PCI configuration space that this software reads or serves: the
 * common header, the type-0 (device) and type-1 (PCI-to-PCI bridge) headers, and
 * the bits of the Command register it looks at. Every layer that reads or builds
 * configuration space takes its numbers from here.
 */
#ifndef TARVEX_PCI_CONFIG_SPACE_H
#define TARVEX_PCI_CONFIG_SPACE_H

/* The header common to every function. */
#define PCICFG_VENDOR_ID 0x00u
#define PCICFG_DEVICE_ID 0x02u
#define PCICFG_COMMAND 0x04u
#define PCICFG_STATUS 0x06u
#define PCICFG_REVISION 0x08u
#define PCICFG_CLASS 0x09u /* three bytes: programming interface, subclass, base class */
#define PCICFG_CACHE_LINE_SIZE 0x0Cu
#define PCICFG_LATENCY_TIMER 0x0Du
#define PCICFG_HEADER_TYPE 0x0Eu
#define PCICFG_BAR0 0x10u
#define PCICFG_BAR_STRIDE 4u
#define PCICFG_INTERRUPT_LINE 0x3Cu
#define PCICFG_INTERRUPT_PIN 0x3Du

/* The first 64 bytes hold the whole of a type-0 or type-1 header. */
#define PCICFG_HEADER_SIZE 0x40u
/* Configuration space of a conventional PCI function. */
#define PCICFG_SPACE_SIZE 0x100u

/* Header type: the layout in the low 7 bits, more functions in the top bit. */
#define PCICFG_HEADER_LAYOUT_MASK 0x7Fu
#define PCICFG_HEADER_MULTIFUNCTION 0x80u
#define PCICFG_HEADER_TYPE_DEVICE 0u
#define PCICFG_HEADER_TYPE_BRIDGE 1u
#define PCICFG_HEADER_TYPE_CARDBUS 2u

/* Type 0: a device. */
#define PCICFG_BAR_COUNT 6u
#define PCICFG_SUBSYSTEM_VENDOR_ID 0x2Cu
#define PCICFG_SUBSYSTEM_ID 0x2Eu
#define PCICFG_ROM 0x30u

/* Type 2: a CardBus bridge, with one BAR. */
#define PCICFG_CARDBUS_BAR_COUNT 1u

/* Type 1: a PCI-to-PCI bridge. */
#define PCICFG_BRIDGE_BAR_COUNT 2u
#define PCICFG_PRIMARY_BUS 0x18u
#define PCICFG_SECONDARY_BUS 0x19u
#define PCICFG_SUBORDINATE_BUS 0x1Au
#define PCICFG_MEMORY_BASE 0x20u
#define PCICFG_MEMORY_LIMIT 0x22u
#define PCICFG_PREFETCH_BASE 0x24u
#define PCICFG_PREFETCH_LIMIT 0x26u
#define PCICFG_PREFETCH_BASE_UPPER 0x28u
#define PCICFG_PREFETCH_LIMIT_UPPER 0x2Cu
#define PCICFG_BRIDGE_ROM 0x38u
/* Memory windows: address bits 31-20 in bits 15-4 of base and limit, the limit's
 * low 20 bits all ones; a base above its limit forwards nothing. A prefetchable
 * window whose base has type 1 in its low 4 bits has its upper 32 bits at 0x28/0x2C. */
#define PCICFG_WINDOW_ADDRESS_MASK 0xFFF0u
#define PCICFG_WINDOW_SHIFT 16u
#define PCICFG_WINDOW_GRANULE 0x100000u
#define PCICFG_WINDOW_TYPE_MASK 0xFu
#define PCICFG_WINDOW_TYPE_64 0x1u
/* Class 06 04: a PCI-to-PCI bridge; programming interface 01: subtractive decode,
 * which forwards whatever nothing on its primary bus claims. */
#define PCICFG_CLASS_PCI_BRIDGE 0x0604u
#define PCICFG_PROGIF_SUBTRACTIVE 0x01u

/* Command register bits. */
#define PCICFG_COMMAND_IO 0x1u
#define PCICFG_COMMAND_MEMORY 0x2u
#define PCICFG_COMMAND_MASTER 0x4u
#define PCICFG_COMMAND_PARITY 0x40u
#define PCICFG_COMMAND_SERR 0x100u
#define PCICFG_COMMAND_INTX_DISABLE 0x400u

/* Memory BAR: the low 4 bits are flags; bits 2-1 say 64-bit when 2. */
#define PCICFG_BAR_FLAGS 0xFu
#define PCICFG_BAR_IO 0x1u
#define PCICFG_BAR_TYPE_MASK 0x6u
#define PCICFG_BAR_TYPE_64 0x4u

#endif
