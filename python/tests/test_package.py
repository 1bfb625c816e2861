# SPDX-License-Identifier: MIT
"""The package as shipped: the tutorial's scripts on the demo bench, the copies of
them in docs/python.md, and the C interface the package binds (the header's
structures, the Windows export table)."""

from __future__ import annotations

import ctypes
import doctest
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pytest
from conftest import DEMO, TOP, tool

import ortex
from ortex import _native

EXAMPLES = TOP / "docs" / "examples" / "python"


def script_env(**changes: str) -> dict:
    env = dict(os.environ, PYTHONPATH=str(TOP / "python"))
    env.update(changes)
    return env


@pytest.mark.parametrize("name", ["loopback.py", "watch.py"])
def test_the_tutorial_shows_each_script_as_it_is(name: str) -> None:
    page = (TOP / "docs" / "python.md").read_text()
    assert "```python\n" + (EXAMPLES / name).read_text() + "```\n" in page


def test_the_first_session_runs_as_shown() -> None:
    tool("sim", "reset")
    result = doctest.testfile(str(TOP / "docs" / "python.md"), module_relative=False)
    assert result.attempted >= 7 and result.failed == 0


def test_the_loopback_script_passes_on_the_demo_bench() -> None:
    done = subprocess.run(
        [sys.executable, str(EXAMPLES / "loopback.py")],
        capture_output=True, text=True, timeout=60,
        env=script_env(TARVEX_SIM=str(DEMO), TARVEX_SIM_STATE="private"),
    )
    assert (done.returncode, done.stdout) == (0, "loopback: PASS\n"), done.stderr


def test_the_loopback_script_fails_without_the_cable(tmp_path: Path) -> None:
    # The demo bench with card 2's cable pulled: J8 reads its input levels, zero.
    machine = tmp_path / "uncabled.toml"
    machine.write_text(DEMO.read_text().replace('J8 = "loopback"\n', "J8 = [0, 0, 0]\n")
                       .replace('J6 = "loopback"\n', "J6 = [0, 0, 0]\n"))
    done = subprocess.run(
        [sys.executable, str(EXAMPLES / "loopback.py")],
        capture_output=True, text=True, timeout=60,
        env=script_env(TARVEX_SIM=str(machine), TARVEX_SIM_STATE="private"),
    )
    assert done.returncode == 1 and done.stdout.endswith("loopback: FAIL\n")
    assert "1PA 0xFF came back on 2PA as 0x00\n" in done.stdout


def test_the_watch_script_prints_each_change() -> None:
    tool("sim", "reset")
    watch = subprocess.Popen(
        [sys.executable, str(EXAMPLES / "watch.py"), "0", "30"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=script_env(),
    )
    try:
        assert watch.stdout is not None
        first = watch.stdout.readline()
        assert first == "card 0: 1PA=0x5A 1PB=0xA5 1PC=0x0F 2PA=0xFF 2PB=0x00 2PC=0x81\n"
        tool("sim", "inputs", "0", "J8", "0xff", "0x10", "0x81")
        line = watch.stdout.readline().split()
        assert line[1:] == ["2PB", "0x00", "0x10"] and float(line[0]) > 0
    finally:
        watch.kill()
        watch.communicate()
        tool("sim", "reset")


def test_structures_have_the_headers_layout(tmp_path: Path) -> None:
    compiler = shutil.which("cc")
    if compiler is None:
        pytest.skip("no C compiler")
    structures = {"OrtexPciFunction": _native.PciFunction, "OrtexCardInfo": _native.CardInfo,
                  "OrtexCardStatus": _native.CardStatus}
    lines, expected = [], []
    for c_name, mirror in structures.items():
        lines.append(f'printf("%zu\\n", sizeof({c_name}));')
        expected.append(ctypes.sizeof(mirror))
        for field, _ in mirror._fields_:
            lines.append(f'printf("%zu\\n", offsetof({c_name}, {field}));')
            expected.append(getattr(mirror, field).offset)
    source = tmp_path / "layout.c"
    source.write_text(
        "#include <stddef.h>\n#include <stdio.h>\n#include <ortex_ext.h>\n"
        "int main(void) {\n" + "\n".join(lines) + "\nreturn 0;\n}\n"
    )
    program = tmp_path / "layout"
    subprocess.run([compiler, f"-I{TOP / 'cardlib/include'}", str(source), "-o", str(program)],
                   check=True, timeout=60)
    printed = subprocess.run([str(program)], capture_output=True, text=True, check=True).stdout
    assert [int(n) for n in printed.split()] == expected


def test_every_call_bound_is_exported_by_name_on_windows() -> None:
    table = (TOP / "cardlib" / "windows" / "Ortex_32.def").read_text()
    exported = set(re.findall(r"^\s+(\S+?)(?:\s*=\s*\S+)?\s+@\d+", table, re.MULTILINE))
    assert {_native.export_name(name, windows=True) for name, _ in _native._CALLS} <= exported


def test_the_version_is_the_projects() -> None:
    version = os.environ.get("TARVEX_VERSION")
    if version is None:
        pytest.skip("TARVEX_VERSION is set by CTest")
    project = re.search(r'^version = "([^"]+)"', (TOP / "python/pyproject.toml").read_text(), re.M)
    assert ortex.__version__ == version and project and project.group(1) == version
