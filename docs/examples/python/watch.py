# SPDX-License-Identifier: MIT
"""Prints each change of the ports of a card: "SECONDS PORT OLD NEW".

    python3 watch.py [CARD [SECONDS]]    card 0 unless given; until Ctrl+C unless SECONDS
"""
import sys
import time

import ortex

card_id = int(sys.argv[1]) if len(sys.argv) > 1 else 0
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else None

with ortex.open() as bench:
    card = bench.card(card_id)
    ports = [card.port(name) for name in ortex.PORTS]
    last = [port.read() for port in ports]
    print(f"card {card_id}:", " ".join(f"{p.name}=0x{v:02X}" for p, v in zip(ports, last)),
          flush=True)
    start = time.monotonic()
    try:
        while seconds is None or time.monotonic() - start < seconds:
            for n, port in enumerate(ports):
                value = port.read()
                if value != last[n]:
                    print(f"{time.monotonic() - start:.6f} {port.name} 0x{last[n]:02x} 0x{value:02x}",
                          flush=True)
                    last[n] = value
            time.sleep(0.01)
    except KeyboardInterrupt:
        pass
