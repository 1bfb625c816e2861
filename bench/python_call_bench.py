#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What one port.read() and one port.write() cost through the Python package beside the
library's C calls (Ortex_in2, Ortex_out2), on the simulated demo bench and on a 0101
card mapped from a fake sysfs tree (plain memory, where the call is all there is).

The C calls are timed in C, by a module (library_call_timing) that this process loads,
so that both run in one process on the same cards. Each batch of calls is timed as a
whole; C, the package and the bare ctypes call take turns batch by batch, so that the
processor's changes of speed fall on all alike, and each reports the median time per
call over its batches. The difference between the package and C is the binding's
cost per call. The Python figures leave out the timing loop's own cost per call (an
empty call, shown); the bare ctypes call shows how much of the overhead is ctypes'.

    python_call_bench.py --library DIR --c-timing MODULE --machine DEMO.toml
                         [--batches N] [--calls N]
"""

from __future__ import annotations

import argparse
import ctypes
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, Dict, List

TOP = Path(__file__).resolve().parents[1]
CARD = 2  # the demo bench's 0101 card, and the fake tree's


def python_batch(calls: int, call: Callable[[int], object]) -> float:
    start = time.perf_counter_ns()
    for i in range(calls):
        call(i)
    return (time.perf_counter_ns() - start) / calls


def measure(c_timing: str, batches: int, calls: int) -> Dict[str, float]:
    """Every side's median per call, in this process, on the bench the environment names."""
    sys.path.insert(0, str(TOP / "python"))
    import ortex
    from ortex import _native

    with ortex.open() as bench:
        timing = ctypes.CDLL(c_timing)
        for name in ("TimeIn2", "TimeOut2"):
            getattr(timing, name).restype = ctypes.c_double
        card = bench.card(CARD)
        read, write = card.port("2PA").read, card.port("1PA").write
        in2, out2 = _native.lib().Ortex_in2, _native.lib().Ortex_out2
        sides: Dict[str, Callable[[], float]] = {
            "c_read": lambda: timing.TimeIn2(CARD, calls),
            "c_write": lambda: timing.TimeOut2(CARD, calls),
            "read": lambda: python_batch(calls, lambda i: read()),
            "write": lambda: python_batch(calls, lambda i: write(i & 0xFF)),
            "ctypes_read": lambda: python_batch(calls, lambda i: in2(CARD, 3)),
            "ctypes_write": lambda: python_batch(calls, lambda i: out2(CARD, 0, i & 0xFF)),
            "loop": lambda: python_batch(calls, lambda i: i & 0xFF),
        }
        times: Dict[str, List[float]] = {name: [] for name in sides}
        for _ in range(batches):
            for name, batch in sides.items():
                times[name].append(batch())
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name in ("read", "write", "ctypes_read", "ctypes_write"):
        medians[name] -= medians["loop"]
    return medians


def fake_sysfs(root: Path) -> None:
    """One 0101 card with ID 2 at 0000:00:01.0, its window a plain file."""
    card = root / "sys/bus/pci/devices/0000:00:01.0"
    card.mkdir(parents=True)
    config = bytearray(256)
    config[0:4] = (0x534E | 0x0101 << 16).to_bytes(4, "little")  # vendor and device ID
    config[4] = 0x02  # memory decoding on: the driver layer maps only then
    config[0x10:0x14] = (0xFD000000).to_bytes(4, "little")
    (card / "config").write_bytes(bytes(config))
    (card / "resource").write_text("0x00000000fd000000 0x00000000fd3fffff 0x0000000000040200\n")
    window = bytearray(0x400000)
    window[4 * 6] = 0x80  # register 6: card ID 2
    (card / "resource0").write_bytes(bytes(window))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", required=True, help="the library's file or folder")
    parser.add_argument("--c-timing", required=True, help="the library_call_timing module")
    parser.add_argument("--machine", required=True, help="the demo bench's machine file")
    parser.add_argument("--batches", type=int, default=201)
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        print(json.dumps(measure(args.c_timing, args.batches, args.calls)))
        return 0

    base = {k: v for k, v in os.environ.items() if k not in ("TARVEX_SIM", "ZYNDRVX_ROOT")}
    base["ORTEX_LIBRARY"] = args.library
    with tempfile.TemporaryDirectory(prefix="ortex-bench-") as tree:
        fake_sysfs(Path(tree))
        benches = {
            "simulated": dict(base, TARVEX_SIM=args.machine, TARVEX_SIM_STATE="private"),
            "fake sysfs": dict(base, ZYNDRVX_ROOT=tree),
        }
        # The simulated bench's calls cost microseconds: fewer of them a batch.
        sizes = {"simulated": max(1, args.calls // 10), "fake sysfs": args.calls}
        print(f"{'bench':<11} {'call':<6} {'C ns':>8} {'Python ns':>10} {'ctypes ns':>10} "
              f"{'overhead ns':>12} {'loop ns':>8}")
        worst: Dict[str, float] = {}
        for name, env in benches.items():
            # Each bench in a process of its own: the library's state is process-wide.
            child = [sys.executable, __file__, "--child", "--batches", str(args.batches),
                     "--calls", str(sizes[name]), "--library", args.library,
                     "--c-timing", args.c_timing, "--machine", args.machine]
            done = subprocess.run(child, env=env, capture_output=True, text=True)
            if done.returncode != 0:
                print(f"the {name} bench failed:\n{done.stderr}", file=sys.stderr)
                return 1
            ns = json.loads(done.stdout)
            for call in ("read", "write"):
                overhead = ns[call] - ns[f"c_{call}"]
                worst[name] = max(worst.get(name, overhead), overhead)
                print(f"{name:<11} {call:<6} {ns[f'c_{call}']:>8.1f} {ns[call]:>10.1f} "
                      f"{ns[f'ctypes_{call}']:>10.1f} {overhead:>12.1f} {ns['loop']:>8.1f}")
        for name, ns in worst.items():
            print(f"the binding's overhead per call on the {name} bench: at most "
                  f"{ns / 1000:.2f} us ({'within' if ns <= 1000 else 'OVER'} 1 us)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
