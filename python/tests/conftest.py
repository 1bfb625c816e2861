# SPDX-License-Identifier: MIT
"""The simulated demo bench through the real library, for every test.

CTest passes ORTEX_LIBRARY (the library of the build) and TARVEX_TOOL (the tool whose
`sim` commands read the bench's trace); run by hand, they default to the build of the
default preset. The bench's state is shared, as on real hardware, in a runtime folder
of the test run's own, so that the tool sees what this process did."""

from __future__ import annotations

import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Dict, List, Optional

import pytest

TOP = Path(__file__).resolve().parents[2]
DEMO = TOP / "sim" / "machines" / "demo.toml"
MACHINES = TOP / "tests" / "cardlib" / "machines"
TOOL = os.environ.get("TARVEX_TOOL", str(TOP / "build/default/tools/tarvex/tarvex"))
os.environ.setdefault("ORTEX_LIBRARY", str(TOP / "build/default/lib"))
os.environ["TARVEX_SIM"] = str(DEMO)
os.environ["TARVEX_SIM_STATE"] = "shared"
_RUNTIME = tempfile.mkdtemp(prefix="ortex-tests-")  # mode 0700
atexit.register(shutil.rmtree, _RUNTIME, True)
os.environ["XDG_RUNTIME_DIR"] = _RUNTIME
sys.path.insert(0, str(TOP / "python"))

import ortex  # noqa: E402


@dataclass(frozen=True)
class Access:
    card: int
    op: str  # "load" or "store"
    offset: int
    value: int
    time_ns: int


def tool(*args: str, env: Optional[Dict[str, str]] = None) -> str:
    done = subprocess.run(
        [TOOL, *args], capture_output=True, text=True, env=env, check=False, timeout=60
    )
    assert done.returncode == 0, f"tarvex {' '.join(args)}: {done.stderr}"
    return done.stdout


class Sim:
    """The demo bench from outside, through `tarvex sim`."""

    def __init__(self) -> None:
        self._mark = 0

    def reset(self) -> None:
        tool("sim", "reset")

    def trace(self) -> List[Access]:
        entries = []
        for line in tool("sim", "trace").splitlines():
            number, time_ns, card, op, offset, value = line.split()[:6]
            entries.append((int(number), Access(int(card), op, int(offset, 16), int(value, 16), int(time_ns))))
        return [access for number, access in entries if number >= self._mark]

    def mark(self) -> None:
        """Later calls of new() return only the accesses made after this."""
        lines = tool("sim", "trace").splitlines()
        self._mark = int(lines[-1].split()[0]) + 1 if lines else 0

    def new(self) -> List[Access]:
        accesses = self.trace()
        self.mark()
        return accesses

    def show(self) -> List[dict]:
        return json.loads(tool("sim", "show", "--json"))

    def inputs(self, card: int, connector: str, *levels: int) -> None:
        tool("sim", "inputs", str(card), connector, *map(str, levels))


@pytest.fixture
def sim() -> Sim:
    s = Sim()
    s.reset()
    s.mark()
    return s


@pytest.fixture
def bench(sim: Sim):
    with ortex.open() as b:
        sim.mark()
        yield b


def run_python(code: str, **env: str) -> subprocess.CompletedProcess:
    """`code` in a Python process of its own (the library's state is process-wide),
    with the environment of the tests changed by `env` (a value of "" removes one)."""
    child = {k: v for k, v in os.environ.items() if k not in env or env[k]}
    child.update({k: v for k, v in env.items() if v})
    child["PYTHONPATH"] = str(TOP / "python")
    return subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, env=child, timeout=60
    )
