# SPDX-License-Identifier: MIT
"""The single-card form: one card opened by its position in device order
(``Ortex_open``), for programs written against the library's single-card calls."""

from __future__ import annotations

from types import TracebackType
from typing import Any, Callable, Optional, Type

from . import _checks
from ._native import lib
from .bench import (
    DIRECTION,
    KINDS,
    Interrupts,
    address,
    card_name,
    card_status,
    claim,
    direction_value,
    hold,
    set_write_delay,
    write_delay,
)
from .errors import ClosedError, Error, MappingError, NoCardError

class SinglePort:
    """One 8-bit port of the single open card."""

    __slots__ = ("name", "_card", "_reg", "_in", "_out")

    def __init__(self, card: SingleCard, name: str) -> None:
        self._reg = _checks.port(name)
        self.name: str = _checks.PORTS[self._reg]
        self._card = card
        self._in: Callable[[int], int] = lib().Ortex_in
        self._out: Callable[[int, int], int] = lib().Ortex_out

    def read(self) -> int:
        """The port's byte: an output port reads back its latch, an input port its lines."""
        if self._card._closed:
            raise ClosedError("the card is closed")
        return self._in(self._reg)

    def write(self, value: int) -> None:
        """Writes `value` (0-255) to the port's latch."""
        if not (type(value) is int and 0 <= value <= 255):
            _checks.byte(value)
        if self._card._closed:
            raise ClosedError("the card is closed")
        if self._out(self._reg, value) != 0:
            raise Error(f"the card refused the write to {self.name}")

    def __repr__(self) -> str:
        return f"<ortex.SinglePort {self.name}>"


class SingleCard:
    """The card that ``Ortex_open(position)`` opened, until :meth:`close`."""

    def __init__(self, position: int) -> None:
        self._closed = False
        found = card_status(position)
        #: Its position in device order (every 0101 card in scan order, then every 494f).
        self.position: int = position
        #: "0101" or "494f".
        self.kind: str = KINDS.get(found.kind, "0101") if found else "0101"
        #: Its PCI address, "bb:dd.f".
        self.address: str = address(found.bus, found.device, found.function) if found else ""
        #: The base address of its register window (BAR0 without its flag bits).
        self.bar0: int = found.bar0 & ~0xF if found else 0
        #: Its interrupt commands.
        self.interrupts = Interrupts(self._command)

    @property
    def id(self) -> int:
        """The card ID set on the card (bits 7 and 3 of register 6, which this reads)."""
        self._check()
        read = int(lib().Ortex_in(DIRECTION))
        return (2 if read & 0x80 else 0) + (1 if read & 0x08 else 0)

    def port(self, name: str) -> SinglePort:
        """Port `name`: 1PA 1PB 1PC (connector J6) or 2PA 2PB 2PC (J8)."""
        return SinglePort(self, name)

    def direction(self, connector: Any, way: str) -> None:
        """Makes the ports of `connector` (1 or "J6", 2 or "J8") inputs ("in") or
        outputs ("out"), as :meth:`ortex.Card.direction` does."""
        number = _checks.connector(connector)
        is_input = _checks.direction(way)
        self._check()
        read = lib().Ortex_in(DIRECTION)
        lib().Ortex_out(DIRECTION, direction_value(read, number, is_input))

    def reset(self) -> None:
        """Sends the reset command (0xC0): every port becomes an input."""
        self._command("Ortex_srst")

    @property
    def status(self) -> int:
        """The control/status register (255)."""
        self._check()
        return int(lib().Ortex_sts())

    @property
    def write_delay(self) -> float:
        """As :attr:`ortex.Bench.write_delay`."""
        return write_delay()

    @write_delay.setter
    def write_delay(self, us: float) -> None:
        set_write_delay(us)

    def close(self) -> None:
        """Closes the card (``Ortex_close``)."""
        if self._closed:
            return
        self._closed = True
        lib().Ortex_close()
        hold(None)

    def _check(self) -> None:
        if self._closed:
            raise ClosedError("the card is closed")

    def _command(self, call: str) -> None:
        self._check()
        if getattr(lib(), call)() != 0:
            raise Error("the card has no window for the command")

    def __enter__(self) -> SingleCard:
        return self

    def __exit__(
        self,
        kind: Optional[Type[BaseException]],
        error: Optional[BaseException],
        trace: Optional[TracebackType],
    ) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self._closed else f"{self.kind} at {self.address}"
        return f"<ortex.SingleCard {self.position} {state}>"


def open_card(position: int = 0) -> SingleCard:
    """Opens the card at `position` in device order (from 0) alone, through
    ``Ortex_open``: for programs of the single-card calls. Raises
    :class:`ortex.NoCardError` when there is no such card, :class:`ortex.MappingError`
    when its window cannot be mapped or its BAR0 is zero."""
    number = _checks.position(position)
    claim()
    result = lib().Ortex_open(number)
    if result == 0:
        card = SingleCard(number)
        hold(card)
        return card
    count = lib().Ortex_ext_cardcount()
    found = card_status(number)
    lib().Ortex_close()
    if result == 1 or found is None:
        raise NoCardError(f"no TARVEX card at position {number} (cards found: {count})")
    name = card_name(found)
    if found.bar0 == 0:
        why = "its BAR0 is not assigned, or is a 64-bit window above 4 GiB"
    else:
        why = "the driver layer cannot map its window"
    raise MappingError(f"{name} is not opened: {why}")
