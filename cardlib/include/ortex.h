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
 * first. After every access to a 0x494F card the library busy-waits 1 us after a
 * read and the write-to-write delay (1 us unless set) after a write. Accesses to a
 * 0x0101 card wait as long too while the card that the device search found last is
 * a 0x494F card, as it is after Ortex_open2 whenever one was among the cards found.
 *
 * Cards are examined in device order: every 0x0101 card in PCI scan order, then
 * every 0x494F card; only the first four. Two cards reporting the same ID: the later
 * one takes the slot. Decided for this implementation:
 *   - A card whose BAR0 reads zero (never assigned, or a 64-bit window above
 *     4 GiB) is not mapped and not filed.
 *   - A card whose window the driver cannot map is not read and not filed, and
 *     Ortex_open2 goes on with the next card; it returns 1 only when no card at all
 *     was filed. Ortex_ext_cardstatus of ortex_ext.h says why a card was not.
 *   - Ortex_getvalidid2 with a null pointer stores nothing and returns 1.
 *
 * Single-card operations. They work on one current window: the card that
 * Ortex_open(index) opened by its position in device order (from 0), the last card
 * that Ortex_open2 mapped, or the card that the last Ortex_in2 or Ortex_out2 reached
 * (Ortex_in2(id, 255) moves it to card `id` without an access). Ortex_close2 and
 * Ortex_close clear it.
 *
 *   Ortex_open(index)      0 opened; 1 no such card; 2 the window could not be mapped
 *   Ortex_close()          stops the driver; the card table is kept; always 0
 *   Ortex_in(reg)          as Ortex_in2, on the current window; 1 when none
 *   Ortex_out(reg, v)      as Ortex_out2, on the current window; 1 when none
 *   Ortex_srst()           writes 0xC0 (reset) to the control register (255)
 *   Ortex_enint()          writes 0x0C (interrupt enable)
 *   Ortex_disint()         writes 0x08 (interrupt disable)
 *   Ortex_ackint()         writes 0x03 (interrupt acknowledge)
 *                          each: 0 written, 1 when there is no current window
 *   Ortex_sts()            the control/status byte; 1 when there is no current window
 *   Ortex_setwr2wrdly(d)   the delay after a write on 0x494F cards, in microseconds
 *                          (0 turns it off); values above 1000000 (one second),
 *                          infinite and undefined ones are not taken; always 0
 *   Ortex_LibVersion(&major, &minor)
 *                          1 and 1, and prints "Veltrane ORTEX DLL V1.01" on standard
 *                          output; 0, or 1 with nothing written for a null pointer
 *
 * No delay follows the control-register operations. The library installs no
 * interrupt handler: a caller polls Ortex_sts.
 */
#ifndef ORTEX_H
#define ORTEX_H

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

ORTEX_API int32_t ORTEX_CALL Ortex_open(int32_t index);
ORTEX_API int32_t ORTEX_CALL Ortex_close(void);
ORTEX_API int32_t ORTEX_CALL Ortex_in(int32_t reg);
ORTEX_API int32_t ORTEX_CALL Ortex_out(int32_t reg, int32_t value);
ORTEX_API int32_t ORTEX_CALL Ortex_srst(void);
ORTEX_API int32_t ORTEX_CALL Ortex_enint(void);
ORTEX_API int32_t ORTEX_CALL Ortex_disint(void);
ORTEX_API int32_t ORTEX_CALL Ortex_ackint(void);
ORTEX_API int32_t ORTEX_CALL Ortex_sts(void);
ORTEX_API int32_t ORTEX_CALL Ortex_setwr2wrdly(double delay);
ORTEX_API int32_t ORTEX_CALL Ortex_LibVersion(int32_t* major, int32_t* minor);

#ifdef __cplusplus
}
#endif

#endif
