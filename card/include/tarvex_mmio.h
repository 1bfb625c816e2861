// SPDX-License-Identifier: MIT
/*
 * Byte access to device registers: one load or one store each, never cached,
 * merged, repeated or dropped, in program order.
 *
 * On x86-64 and i386 each is one instruction of a fixed encoding, with the address
 * in (E/R)DX and the byte in AL, emitted as the bytes named here so that the
 * simulated machine can recognise and emulate an access to a window it maps
 * without access rights. Elsewhere they are plain volatile accesses.
 */
#ifndef TARVEX_MMIO_H
#define TARVEX_MMIO_H

#include <stdint.h>

#if defined(__x86_64__) || defined(__i386__)
#define TARVEX_MMIO_FIXED_ENCODING 1
#endif

/* The two instructions: an opcode and the ModRM byte that names [(E/R)DX]. */
#define TARVEX_MMIO_LOAD_OPCODE 0x8A  /* mov al, [(e/r)dx] */
#define TARVEX_MMIO_STORE_OPCODE 0x88 /* mov [(e/r)dx], al */
#define TARVEX_MMIO_MODRM 0x02
#define TARVEX_MMIO_LENGTH 2

#define TARVEX_MMIO_TEXT_(x) #x
#define TARVEX_MMIO_TEXT(x) TARVEX_MMIO_TEXT_(x)
#define TARVEX_MMIO_BYTES(opcode) \
    ".byte " TARVEX_MMIO_TEXT(opcode) ", " TARVEX_MMIO_TEXT(TARVEX_MMIO_MODRM)

static inline uint8_t MmioRead8(const volatile uint8_t* address) {
#if defined(TARVEX_MMIO_FIXED_ENCODING)
    uint8_t value;
    __asm__ __volatile__(TARVEX_MMIO_BYTES(TARVEX_MMIO_LOAD_OPCODE)
                         : "=a"(value)
                         : "d"(address)
                         : "memory");
    return value;
#else
    return *address;
#endif
}

static inline void MmioWrite8(volatile uint8_t* address, uint8_t value) {
#if defined(TARVEX_MMIO_FIXED_ENCODING)
    __asm__ __volatile__(TARVEX_MMIO_BYTES(TARVEX_MMIO_STORE_OPCODE)
                         :
                         : "a"(value), "d"(address)
                         : "memory");
#else
    *address = value;
#endif
}

#endif
