/*
 * Byte access to device registers: one load or one store each, never cached,
 * merged, repeated or dropped, in program order.
 *
 * On x86-64 and i386 each is one instruction of a fixed encoding, with the address
 * in (E/R)DX and the byte in AL:
 *   load   8A 02   mov al, [rdx]
 *   store  88 02   mov [rdx], al
 * so that the simulated machine can recognise and emulate an access to a window it
 * maps without access rights. Elsewhere they are plain volatile accesses.
 */
#ifndef TARVEX_CARDLIB_MMIO_H
#define TARVEX_CARDLIB_MMIO_H

#include <stdint.h>

#if defined(__x86_64__) || defined(__i386__)
#define TARVEX_MMIO_FIXED_ENCODING 1
#endif

static inline uint8_t MmioRead8(const volatile uint8_t* address) {
#if defined(TARVEX_MMIO_FIXED_ENCODING)
    uint8_t value;
    __asm__ __volatile__("movb (%1), %0" : "=a"(value) : "d"(address) : "memory");
    return value;
#else
    return *address;
#endif
}

static inline void MmioWrite8(volatile uint8_t* address, uint8_t value) {
#if defined(TARVEX_MMIO_FIXED_ENCODING)
    __asm__ __volatile__("movb %0, (%1)" : : "a"(value), "d"(address) : "memory");
#else
    *address = value;
#endif
}

#endif
