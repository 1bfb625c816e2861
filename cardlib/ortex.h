/*
 * Ortex_32: access to TARVEX PCI digital I/O cards.
 *
 * Multi-card operations. Each card is filed under the card ID it reports (bits 7
 * and 3 of its register 6), 0 to 3. Register n of a card is the byte at offset
 * 4 * n of its window: 0-5 the ports 1PA, 1PB, 1PC, 2PA, 2PB, 2PC, 6 the
 * direction/ID register. Call Ortex_open2 first, then any of the others, and
 * Ortex_close2 last, from one thread at a time.
 *
 *   Ortex_open2()             0 when at least one card was filed; 1 when none was
 *   Ortex_close2()            stops the driver and empties the table; always 0
 *   Ortex_in2(id, reg)        the byte read, 0-255; 1 when refused
 *   Ortex_out2(id, reg, v)    stores the low 8 bits of v; 0, or 1 when refused
 *   Ortex_getvalidid2(valid)  valid[n] = 1 when a card with ID n is open; always 0
 *
 * The register number is taken modulo 256, and register 255 (the control/status
 * register) is refused. An ID outside 0-3 or without an open card is refused. A
 * refusal of Ortex_in2 reads like a register holding 1: check Ortex_getvalidid2
 * first. After every access, when a 0x494F card is among the cards found, the
 * library busy-waits 1 us after a read and the write-to-write delay (1 us) after a
 * write, on whichever card the access went to.
 *
 * Cards are examined in device order: every 0x0101 card in PCI scan order, then
 * every 0x494F card; only the first four. Two cards reporting the same ID: the later
 * one takes the slot. Decided for this implementation:
 *   - A card whose BAR0 reads zero (never assigned, or a 64-bit window above
 *     4 GiB) is not mapped and not filed.
 *   - A card whose window the driver cannot map is not read and not filed, and
 *     Ortex_open2 goes on with the next card; it returns 1 only when no card at all
 *     was filed. ZynDrvXLastError() of the driver layer says why the mapping failed.
 *   - Ortex_getvalidid2 with a null pointer stores nothing.
 */
#ifndef TARVEX_CARDLIB_ORTEX_H
#define TARVEX_CARDLIB_ORTEX_H

#include <stdint.h>

#include "ortex_api.h"

#ifdef __cplusplus
extern "C" {
#endif

ORTEX_API int32_t ORTEX_CALL Ortex_open2(void);
ORTEX_API int32_t ORTEX_CALL Ortex_close2(void);
ORTEX_API int32_t ORTEX_CALL Ortex_in2(int32_t id, int32_t reg);
ORTEX_API int32_t ORTEX_CALL Ortex_out2(int32_t id, int32_t reg, int32_t value);
ORTEX_API int32_t ORTEX_CALL Ortex_getvalidid2(int32_t* valid);

#ifdef __cplusplus
}
#endif

#endif
