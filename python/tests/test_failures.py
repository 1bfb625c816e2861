# SPDX-License-Identifier: MIT
"""What the package says when the library cannot be loaded, finds no card or cannot
map one: each case in a process of its own, since the library's state is
process-wide."""

from __future__ import annotations

import os
from pathlib import Path

import pytest
from conftest import MACHINES, run_python

NO_CARDS = """\
[[function]]
address = "00:00.0"
id = "8086:2e20"
class = "060000"
"""

# Prints the error's class and message, and each reason on a line of its own.
REPORT = """
import ortex
try:
    {call}
except ortex.Error as e:
    print(type(e).__name__, "|", e)
    for why in getattr(e, "reasons", []):
        print("reason |", why)
"""


def report(call: str, **env: str) -> str:
    done = run_python(REPORT.format(call=call), **env)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_import_needs_no_library(tmp_path: Path) -> None:
    done = run_python("import ortex; print(ortex.PORTS)", ORTEX_LIBRARY=str(tmp_path))
    assert done.returncode == 0 and "1PA" in done.stdout


@pytest.mark.parametrize("call", ["ortex.open()", "ortex.scan()", "ortex.version()", "ortex.open_card(0)"])
def test_every_call_says_which_libraries_it_tried(tmp_path: Path, call: str) -> None:
    out = report(call, ORTEX_LIBRARY=str(tmp_path))
    assert out.startswith("LibraryNotFoundError | cannot load the Ortex_32 library; tried:")
    for name in ("libOrtex_32.so.0", "libOrtex_32.so"):
        assert f"  {tmp_path / name}: " in out
    assert "set ORTEX_LIBRARY to the library file or its folder" in out


def test_an_explicit_path_is_the_only_one_tried(tmp_path: Path) -> None:
    missing = tmp_path / "libOrtex_32.so.9"
    out = report(f"ortex.load_library({str(missing)!r})")
    assert f"tried:\n  {missing}: " in out and out.count(": ") == 3  # one candidate


def test_a_file_that_is_no_library(tmp_path: Path) -> None:
    fake = tmp_path / "libOrtex_32.so"
    fake.write_text("no library\n")
    out = report("ortex.open()", ORTEX_LIBRARY=str(fake))
    assert f"  {fake}: " in out and "LibraryNotFoundError" in out


def test_the_library_of_the_environment_is_used() -> None:
    done = run_python("import ortex; print(ortex.load_library())")
    library = os.environ["ORTEX_LIBRARY"]
    assert done.stdout.strip().startswith(library.rstrip("/"))


def test_no_card_on_the_machine(tmp_path: Path) -> None:
    machine = tmp_path / "no-cards.toml"
    machine.write_text(NO_CARDS)
    out = report("ortex.open()", TARVEX_SIM=str(machine), TARVEX_SIM_STATE="private")
    assert out == "NoCardError | no TARVEX card found\n"
    out = report("ortex.open_card(0)", TARVEX_SIM=str(machine), TARVEX_SIM_STATE="private")
    assert out == "NoCardError | no TARVEX card at position 0 (cards found: 0)\n"


def test_no_machine_gives_the_driver_layers_reason(tmp_path: Path) -> None:
    missing = tmp_path / "missing.toml"
    for call in ("ortex.open()", "ortex.scan()"):
        out = report(call, TARVEX_SIM=str(missing), TARVEX_SIM_STATE="private")
        kind = "NoCardError | no TARVEX card found" if "open" in call else "ScanError | no PCI function found"
        assert out.startswith(f"{kind}: simulated machine: cannot open machine file"), out


def test_a_refused_mapping_carries_the_drivers_reason() -> None:
    env = dict(TARVEX_SIM=str(MACHINES / "decoding_off.toml"), TARVEX_SIM_STATE="private")
    out = report("ortex.open()", **env)
    assert out.startswith("MappingError | the 0101 card at 00:01.0 is not opened: ")
    assert "its memory decoding is off (Command register bit 1 is clear); no TARVEX card found\n" in out
    assert "reason | the 0101 card at 00:01.0 is not opened: " in out
    out = report("ortex.open_card(0)", **env)
    assert out.startswith("MappingError | the 0101 card at 00:01.0 is not opened: ")


def test_a_card_left_out_is_named_with_its_reason() -> None:
    env = dict(TARVEX_SIM=str(MACHINES / "unmappable.toml"), TARVEX_SIM_STATE="private")
    done = run_python(
        "import ortex\n"
        "with ortex.open() as bench:\n"
        "    print([c.id for c in bench.cards]); print(bench.unopened)\n"
        "    try: bench.card(0)\n"
        "    except ortex.NoCardError as e: print(e)\n",
        **env,
    )
    ids, unopened, refused = done.stdout.splitlines()
    assert ids == "[1]" and "the 0101 card at 00:01.0 is not opened: window 0xe0000000" in unopened
    assert refused.startswith("the 0101 card at 00:01.0 is not opened: window")
    assert refused.endswith("; no card with ID 0 (cards open: 1)")


def test_an_unassigned_bar0() -> None:
    env = dict(TARVEX_SIM=str(MACHINES / "unassigned.toml"), TARVEX_SIM_STATE="private")
    assert report("ortex.open()", **env) == (
        "NoCardError | the 0101 card at 00:01.0 is not opened: its BAR0 is not assigned; "
        "no TARVEX card found\n"
        "reason | the 0101 card at 00:01.0 is not opened: its BAR0 is not assigned\n"
    )
    assert report("ortex.open_card(0)", **env) == (
        "MappingError | the 0101 card at 00:01.0 is not opened: its BAR0 is not assigned, "
        "or is a 64-bit window above 4 GiB\n"
    )
