# SPDX-License-Identifier: MIT
"""The package installed as users install it: `pip install ./python` offline, and
the library found where `cmake --install` puts it, without ORTEX_LIBRARY."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest
from conftest import TOP

BUILD = os.environ.get("TARVEX_BUILD", str(TOP / "build" / "default"))

OPEN_THE_DEMO_BENCH = """
import ortex
print(ortex.__file__)
print(ortex.load_library())
with ortex.open() as bench:
    print([card.id for card in bench.cards])
"""


def run(code: str, **env: str) -> list:
    child = {k: v for k, v in os.environ.items() if k not in ("ORTEX_LIBRARY", "PYTHONPATH")}
    child.update(env, TARVEX_SIM_STATE="private", PIP_NO_INDEX="1")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=child, cwd="/", timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def test_pip_installs_the_package_offline(tmp_path: Path) -> None:
    if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode:
        pytest.skip("this Python has no pip")
    site = tmp_path / "site"
    done = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir",
         "--target", str(site), str(TOP / "python")],
        capture_output=True, text=True, timeout=300,
    )
    assert done.returncode == 0, done.stdout + done.stderr
    assert (site / "ortex" / "py.typed").is_file()
    assert not (TOP / "python" / "build").exists() and not list((TOP / "python").glob("*.egg-info"))
    lines = run(OPEN_THE_DEMO_BENCH, PYTHONPATH=str(site),
                ORTEX_LIBRARY=str(Path(BUILD) / "lib"), TARVEX_SIM=str(TOP / "sim/machines/demo.toml"))
    assert lines[0] == str(site / "ortex" / "__init__.py") and lines[-1] == "[0, 2]"


def test_the_installed_library_is_found_by_the_systems_search(tmp_path: Path) -> None:
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)], check=True,
                   capture_output=True, timeout=300)
    lines = run(OPEN_THE_DEMO_BENCH, PYTHONPATH=str(TOP / "python"),
                LD_LIBRARY_PATH=str(prefix / "lib"),
                TARVEX_SIM=str(prefix / "share/tarvex/machines/demo.toml"))
    assert lines[1:] == ["libOrtex_32.so.0", "[0, 2]"]
