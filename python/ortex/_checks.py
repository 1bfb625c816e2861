# SPDX-License-Identifier: MIT
"""Checks of the values a caller passes, in the words of the library and of tarvex,
made before any register is touched."""

from __future__ import annotations

import math
from typing import Any, Union

from .errors import InputError

PORTS = ("1PA", "1PB", "1PC", "2PA", "2PB", "2PC")
CONNECTORS = {"1": 1, "J6": 1, "2": 2, "J8": 2}
MAX_WRITE_DELAY_US = 1_000_000.0


def shown(value: Any, most: int = 64) -> str:
    """The value as it may be repeated in a message, as tarvex repeats input: characters
    that are not printable escaped, and a text past `most` characters cut, with "..."
    and the length it had."""
    try:
        text = value if isinstance(value, str) else repr(value)
    except ValueError:  # an int too long for its decimal form
        return f"<{type(value).__name__}>"
    safe = "".join(c if c.isprintable() else repr(c)[1:-1] for c in text[:most])
    return safe if len(text) <= most else f"{safe}... ({len(text)} characters)"


def _whole(value: Any, low: int, high: int) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and low <= value <= high


def card_id(value: Any) -> int:
    if not _whole(value, 0, 3):
        raise InputError(f"CARD must be a card ID from 0 to 3, not '{shown(value)}'")
    return int(value)


def port(name: Any) -> int:
    """The register of port `name` (case ignored)."""
    if isinstance(name, str) and name.upper() in PORTS:
        return PORTS.index(name.upper())
    raise InputError(f"PORT must be one of {' '.join(PORTS)}, not '{shown(name)}'")


def byte(value: Any) -> int:
    if not _whole(value, 0, 255):
        raise InputError(f"BYTE must be a number from 0 to 255 (0x5a, 90), not '{shown(value)}'")
    return int(value)


def connector(value: Union[int, str]) -> int:
    """Connector 1 or 2, also named J6 and J8 (case ignored)."""
    key = str(value).upper() if _whole(value, 1, 2) or isinstance(value, str) else None
    if key is None or key not in CONNECTORS:
        raise InputError(f"CONNECTOR must be 1, J6, 2 or J8, not '{shown(value)}'")
    return CONNECTORS[key]


def direction(way: Any) -> bool:
    """True for "in", False for "out" (case ignored)."""
    if isinstance(way, str) and way.lower() in ("in", "out"):
        return way.lower() == "in"
    raise InputError(f"the direction must be 'in' or 'out', not '{shown(way)}'")


def write_delay(us: Any) -> float:
    number = isinstance(us, (int, float)) and not isinstance(us, bool)
    try:
        delay = float(us) if number else math.nan
    except OverflowError:  # an int beyond any float
        delay = math.inf
    if not math.isfinite(delay) or delay > MAX_WRITE_DELAY_US:
        raise InputError(
            "the write-to-write delay must be a number of microseconds up to 1000000 "
            f"(0 or less: none), not '{shown(us)}'"
        )
    return delay


def position(value: Any) -> int:
    if not _whole(value, 0, 2**31 - 1):
        raise InputError(f"the card's position must be a number from 0, not '{shown(value)}'")
    return int(value)
