# SPDX-License-Identifier: MIT
"""The errors of the package: every one is an :class:`Error`."""

from __future__ import annotations

from typing import List, Sequence, Tuple


class Error(Exception):
    """Anything the package or the library refuses."""


class InputError(Error, ValueError):
    """A value refused before any register is touched (a port name, a byte, a card ID)."""


class LibraryNotFoundError(Error):
    """No Ortex_32 library could be loaded; ``tried`` lists each candidate and why."""

    def __init__(self, tried: Sequence[Tuple[str, str]]) -> None:
        self.tried: List[Tuple[str, str]] = list(tried)
        lines = "".join(f"\n  {where}: {why}" for where, why in self.tried)
        super().__init__(
            "cannot load the Ortex_32 library; tried:" + lines + "\n"
            "Install it, or set ORTEX_LIBRARY to the library file or its folder "
            "(a build tree's lib folder)."
        )


class BusyError(Error):
    """A bench or card is already open in this process (the library is process-wide)."""


class ClosedError(Error):
    """The bench or card was closed."""


class NoCardError(Error):
    """The library found no card, or none where asked; ``reasons`` says why each card
    the scan found was not opened, in the library's words."""

    def __init__(self, message: str, reasons: Sequence[str] = ()) -> None:
        self.reasons: List[str] = list(reasons)
        super().__init__("; ".join([*self.reasons, message]))


class MappingError(NoCardError):
    """The driver layer refused to map a card's window: ``reasons`` holds its words."""


class ScanError(Error):
    """The PCI discovery found no function; the message is the driver layer's reason."""
