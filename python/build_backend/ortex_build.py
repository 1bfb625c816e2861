# SPDX-License-Identifier: MIT
"""The package's build backend: it writes the wheel (and the source archive) with the
standard library alone, so that `pip install ./python` builds offline with any
Python 3.9+ and needs no setuptools or wheel package."""

from __future__ import annotations

import base64
import hashlib
import io
import re
import tarfile
import zipfile
from pathlib import Path
from typing import Dict, List, Optional, Tuple

_TOP = Path(__file__).resolve().parents[1]
_PACKAGE = "ortex"
# A fixed time for every entry, so that a build of the same tree is the same file.
_STAMP = (2024, 1, 1, 0, 0, 0)


def _project() -> Dict[str, str]:
    """The plain `key = "value"` fields of pyproject.toml's [project] table."""
    fields: Dict[str, str] = {}
    table = ""
    for line in (_TOP / "pyproject.toml").read_text(encoding="utf-8").splitlines():
        header = re.match(r"^\[([^\]]+)\]\s*$", line)
        if header:
            table = header.group(1)
            continue
        field = re.match(r'^([A-Za-z-]+)\s*=\s*"([^"]*)"\s*$', line)
        if table == "project" and field:
            fields[field.group(1)] = field.group(2)
    return fields


def _metadata(project: Dict[str, str]) -> str:
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {project['name']}\n"
        f"Version: {project['version']}\n"
        f"Summary: {project.get('description', '')}\n"
        f"Requires-Python: {project.get('requires-python', '')}\n"
    )


def _sources() -> List[Path]:
    package = _TOP / _PACKAGE
    return sorted(p for p in package.iterdir() if p.suffix == ".py" or p.name == "py.typed")


def _digest(data: bytes) -> str:
    raw = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
    return "sha256=" + raw.decode("ascii")


def build_wheel(
    wheel_directory: str,
    config_settings: Optional[dict] = None,
    metadata_directory: Optional[str] = None,
) -> str:
    project = _project()
    name, version = project["name"], project["version"]
    info = f"{name}-{version}.dist-info"
    files: List[Tuple[str, bytes]] = [
        (f"{_PACKAGE}/{path.name}", path.read_bytes()) for path in _sources()
    ]
    files += [
        (f"{info}/METADATA", _metadata(project).encode()),
        (
            f"{info}/WHEEL",
            b"Wheel-Version: 1.0\nGenerator: ortex_build\nRoot-Is-Purelib: true\n"
            b"Tag: py3-none-any\n",
        ),
        (f"{info}/top_level.txt", f"{_PACKAGE}\n".encode()),
    ]
    record = "".join(f"{path},{_digest(data)},{len(data)}\n" for path, data in files)
    files.append((f"{info}/RECORD", (record + f"{info}/RECORD,,\n").encode()))
    filename = f"{name}-{version}-py3-none-any.whl"
    with zipfile.ZipFile(Path(wheel_directory) / filename, "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files:
            entry = zipfile.ZipInfo(path, _STAMP)
            entry.external_attr = 0o644 << 16
            wheel.writestr(entry, data, zipfile.ZIP_DEFLATED)
    return filename


def build_sdist(sdist_directory: str, config_settings: Optional[dict] = None) -> str:
    project = _project()
    base = f"{project['name']}-{project['version']}"
    members = [_TOP / "pyproject.toml", Path(__file__)] + _sources()
    members += sorted((_TOP / "tests").glob("*.py"))
    filename = f"{base}.tar.gz"
    with tarfile.open(Path(sdist_directory) / filename, "w:gz") as archive:
        pkg_info = _metadata(project).encode()
        for path, data in [(Path("PKG-INFO"), pkg_info)] + [
            (p.relative_to(_TOP), p.read_bytes()) for p in members
        ]:
            entry = tarfile.TarInfo(f"{base}/{path.as_posix()}")
            entry.size, entry.mode, entry.mtime = len(data), 0o644, 1704067200
            archive.addfile(entry, io.BytesIO(data))
    return filename


def get_requires_for_build_wheel(config_settings: Optional[dict] = None) -> List[str]:
    return []


def get_requires_for_build_sdist(config_settings: Optional[dict] = None) -> List[str]:
    return []
