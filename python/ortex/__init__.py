# SPDX-License-Identifier: MIT
"""TARVEX PCI digital I/O cards from Python, through the Ortex_32 library's C interface.

::

    import ortex

    with ortex.open() as bench:
        card = bench.card(2)
        card.direction("J6", "out")
        card.port("1PA").write(0x5A)
        print(hex(card.port("2PA").read()))

The library is loaded at the first call: from ``load_library(path)``, else from the
file or folder that the environment variable ``ORTEX_LIBRARY`` names, else the
installed one. ``TARVEX_SIM`` chooses a simulated machine, as for every program of
the library.
"""

from __future__ import annotations

from typing import Optional

from . import _native
from ._checks import PORTS
from .bench import Bench, Card, Interrupts, Port, open
from .discovery import PciRecord, Version, scan, version
from .errors import (
    BusyError,
    ClosedError,
    Error,
    InputError,
    LibraryNotFoundError,
    MappingError,
    NoCardError,
    ScanError,
)
from .single import SingleCard, SinglePort, open_card

__version__ = "0.1.0"


def load_library(path: Optional[str] = None) -> str:
    """Loads the library now, from `path` (its file, or its folder) when given, and
    returns where it came from; raises :class:`LibraryNotFoundError` listing what it
    tried."""
    return _native.load(path)


__all__ = [
    "PORTS",
    "Bench",
    "BusyError",
    "Card",
    "ClosedError",
    "Error",
    "InputError",
    "Interrupts",
    "LibraryNotFoundError",
    "MappingError",
    "NoCardError",
    "PciRecord",
    "Port",
    "ScanError",
    "SingleCard",
    "SinglePort",
    "Version",
    "load_library",
    "open",
    "open_card",
    "scan",
    "version",
]
