#!/usr/bin/env python3
"""What one port.read() and one port.write() cost through the Python package beside the
library's C calls (Ortex_in2, Ortex_out2), on the simulated demo bench and on a 0101
card mapped from a fake sysfs tree (plain memory, where the call is all there is).

Both sides time their calls the same way, in batches, and report the median time per
call over the batches; the difference is the binding's own cost per call. The Python
figures leave out the timing loop's own cost per call (an empty call, shown); the bare
ctypes call is timed too, to show how much of the overhead is ctypes'.

    python_call_bench.py --library DIR --c-bench PATH --machine DEMO.toml [--batches N] [--calls N]
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, Dict

TOP = Path(__file__).resolve().parents[1]
CARD = 2  # the demo bench's 0101 card, and the fake tree's


def per_call(batches: int, calls: int, call: Callable[[int], object]) -> float:
    """The median over `batches` of the time per call of `calls` calls, in ns."""
    times = []
    for _ in range(batches):
        start = time.perf_counter_ns()
        for i in range(calls):
            call(i)
        times.append((time.perf_counter_ns() - start) / calls)
    return statistics.median(times)


def measure(batches: int, calls: int) -> Dict[str, float]:
    """The package's calls, in this process, on the bench the environment names."""
    sys.path.insert(0, str(TOP / "python"))
    import ortex
    from ortex import _native

    with ortex.open() as bench:
        card = bench.card(CARD)
        read, write = card.port("2PA").read, card.port("1PA").write
        in2, out2 = _native.lib().Ortex_in2, _native.lib().Ortex_out2
        loop = per_call(batches, calls, lambda i: i & 0xFF)
        timed = {
            "read": per_call(batches, calls, lambda i: read()),
            "write": per_call(batches, calls, lambda i: write(i & 0xFF)),
            "ctypes_in2": per_call(batches, calls, lambda i: in2(CARD, 3)),
            "ctypes_out2": per_call(batches, calls, lambda i: out2(CARD, 0, i & 0xFF)),
        }
        return dict({name: ns - loop for name, ns in timed.items()}, loop=loop)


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
    parser.add_argument("--c-bench", required=True, help="library_call_bench")
    parser.add_argument("--machine", required=True, help="the demo bench's machine file")
    parser.add_argument("--batches", type=int, default=201)
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        print(json.dumps(measure(args.batches, args.calls)))
        return 0

    base = {k: v for k, v in os.environ.items() if k not in ("TARVEX_SIM", "ZYNDRVX_ROOT")}
    base["ORTEX_LIBRARY"] = args.library
    with tempfile.TemporaryDirectory(prefix="ortex-bench-") as tree:
        fake_sysfs(Path(tree))
        benches = {
            "simulated": dict(base, TARVEX_SIM=args.machine, TARVEX_SIM_STATE="private"),
            "fake sysfs": dict(base, ZYNDRVX_ROOT=tree),
        }
        # The simulated bench's calls cost microseconds: fewer of them.
        sizes = {"simulated": max(1, args.calls // 10), "fake sysfs": args.calls}
        print(f"{'bench':<11} {'call':<6} {'C ns':>9} {'Python ns':>10} {'ctypes ns':>10} "
              f"{'overhead ns':>12} {'loop ns':>8}")
        worst = 0.0
        for name, env in benches.items():
            count = str(sizes[name])
            c = subprocess.run([args.c_bench, str(CARD), str(args.batches), count], env=env,
                               capture_output=True, text=True, check=True).stdout.split()
            c_ns = {"read": float(c[1]), "write": float(c[3])}
            py = json.loads(subprocess.run(
                [sys.executable, __file__, "--child", "--batches", str(args.batches),
                 "--calls", count, "--library", args.library, "--c-bench", args.c_bench,
                 "--machine", args.machine],
                env=env, capture_output=True, text=True, check=True).stdout)
            for call, bare in (("read", "ctypes_in2"), ("write", "ctypes_out2")):
                overhead = py[call] - c_ns[call]
                worst = max(worst, overhead)
                print(f"{name:<11} {call:<6} {c_ns[call]:>9.1f} {py[call]:>10.1f} "
                      f"{py[bare]:>10.1f} {overhead:>12.1f} {py['loop']:>8.1f}")
        print(f"the binding's overhead per call: at most {worst / 1000:.2f} us "
              f"({'within' if worst <= 1000 else 'OVER'} 1 us)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
