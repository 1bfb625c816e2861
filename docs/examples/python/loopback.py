# SPDX-License-Identifier: MIT
"""Sends patterns out of J6 of card 2 and reads them back on J8, through the demo
bench's cable; exits with 1 when a port reads back anything else."""
import ortex

PAIRS = [("1PA", "2PA"), ("1PB", "2PB"), ("1PC", "2PC")]
PATTERNS = [0x00, 0xFF, 0x5A, 0xA5] + [1 << bit for bit in range(8)]

with ortex.open() as bench:
    card = bench.card(2)
    card.direction("J6", "out")
    card.direction("J8", "in")
    failures = 0
    for out_name, in_name in PAIRS:
        sent, received = card.port(out_name), card.port(in_name)
        for value in PATTERNS:
            sent.write(value)
            back = received.read()
            if back != value:
                print(f"{out_name} 0x{value:02X} came back on {in_name} as 0x{back:02X}")
                failures += 1
print("loopback:", "FAIL" if failures else "PASS")
raise SystemExit(1 if failures else 0)
