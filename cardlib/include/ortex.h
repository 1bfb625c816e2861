// SPDX-License-Identifier: MIT
/*
 * Ortex_32: access to TARVEX PCI digital I/O cards. This header is the interface an
 * application uses, and the description of every call.
 *
 * Registers. A card has two connectors, J6 and J8, of three 8-bit ports each.
 * Register n of a card is the byte at offset 4 * n of its register window (the
 * memory that BAR0 points to): 0-5 the ports 1PA, 1PB, 1PC (J6) and 2PA, 2PB, 2PC
 * (J8); 6 the direction/ID register, whose bits 0-2 make ports A, B, C of J6 inputs
 * when set and outputs when clear, bits 4-6 those of J8, and whose bits 7 and 3 are
 * the card ID (0-3, bit 7 counting 2), set on the card; 255 the control/status
 * register. tarvex_card.h names them, with the commands and the status bits.
 *
 * Opening. The first open of a process (Ortex_open2, Ortex_open, or Ortex_ext_scan
 * of ortex_ext.h) starts the driver layer, scans the PCI buses and removes the
 * driver again; what that scan found lasts for the process, also when it found
 * nothing. Every open then matches the devices found with the system's registry and
 * maps the windows of the cards it opens. The driver layer (zyndrvx.h) decides which
 * bus that is: the real one, or the simulated machine whose machine file the
 * environment variable TARVEX_SIM names. Mappings are never released before the
 * process ends.
 *
 * Signals, on a simulated machine under Linux. The first open installs a SIGSEGV
 * handler that emulates the simulated cards' registers. A SIGSEGV handler that the
 * program installs after it replaces the emulation: from then on every register
 * access goes to the program's handler (or ends the process) instead of reaching a
 * card. A program that wants a handler of its own installs it before the first open;
 * the library then hands it every SIGSEGV that is no register access as the kernel
 * would have (its sa_mask, SA_NODEFER, SA_RESETHAND, SA_SIGINFO or not, SIG_IGN,
 * SIG_DFL), and the registers stay emulated.
 *
 * Cards are examined in device order: every 0x0101 card in PCI scan order, then
 * every 0x494F card; only the first four.
 *
 * Multi-card operations. Each card is filed under the card ID it reports, 0 to 3.
 * Call Ortex_open2 first, then any of the others, and Ortex_close2 last, from one
 * thread at a time.
 *
 *   Ortex_open2()             maps the first four cards and files each under its
 *                             ID; 0 when at least one card was filed, 1 when none was
 *   Ortex_close2()            stops the driver and empties the table; always 0
 *   Ortex_in2(id, reg)        the byte read, 0-255; 1 when refused
 *   Ortex_out2(id, reg, v)    stores the low 8 bits of v; 0, or 1 when refused
 *   Ortex_getvalidid2(valid)  valid[n] = 1 when a card with ID n is open, else 0,
 *                             for n = 0-3; 0, or 1 with nothing stored for a null
 *                             pointer
 *
 * A card whose window this open cannot map is not filed, and loses the slot an
 * earlier open filed it in: no call reaches it through the old window. A card that
 * is no longer found keeps its slot.
 *
 * The register number is taken modulo 256, and register 255 (the control/status
 * register) is refused. An ID outside 0-3 or without an open card is refused. A
 * refusal of Ortex_in2 reads like a register holding 1: check Ortex_getvalidid2
 * first.
 *
 * Delays. After every register access to a 0x494F card the library busy-waits on
 * the performance counter, never sleeping: 1 us after a read, the write-to-write
 * delay (1 us unless Ortex_setwr2wrdly set another) after a write. Accesses to a
 * 0x0101 card wait as long too while the card that the last open looked up last is
 * a 0x494F card: after Ortex_open2 whenever a 0x494F card was among the cards it
 * examined (they come last in device order), after Ortex_open when it opened one.
 * No delay follows the control-register operations.
 *
 * Decided for this implementation:
 *   - Two cards reporting the same ID: the later one takes the slot.
 *   - A card whose BAR0 reads zero (never assigned, or a 64-bit window above
 *     4 GiB) is not mapped and not filed.
 *   - A card whose window the driver cannot map is not read and not filed, and
 *     Ortex_open2 goes on with the next card; it returns 1 only when no card at all
 *     was filed. Ortex_ext_cardstatus of ortex_ext.h says why a card was not.
 *
 * Single-card operations. They work on one current window: the card that
 * Ortex_open(index) opened by its position in device order (from 0), the last card
 * that Ortex_open2 mapped, or the card that the last Ortex_in2 or Ortex_out2 reached
 * (Ortex_in2(id, 255) moves it to card `id` without an access). Ortex_close2 and
 * Ortex_close clear it.
 *
 *   Ortex_open(index)      0 opened; 1 no such card (the current window stays as it
 *                          was); 2 the window could not be mapped or BAR0 is zero
 *                          (no current window then). It files no card in the
 *                          table of the multi-card operations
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
 *                          (0 or less: none); values above 1000000 (one second),
 *                          infinite and undefined ones are not taken; always 0
 *   Ortex_LibVersion(&major, &minor)
 *                          1 and 1, and prints "Veltrane ORTEX DLL V1.01" on standard
 *                          output; 0, or 1 with nothing written or printed for a null
 *                          pointer
 *
 * The library installs no interrupt handler: a caller polls Ortex_sts.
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
