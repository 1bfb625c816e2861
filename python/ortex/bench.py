# SPDX-License-Identifier: MIT
"""The bench: the cards that one open of the library reaches, their ports, directions,
commands and status. The library's state is process-wide, so one bench (or one card
of the single-card form) is open at a time."""

from __future__ import annotations

import ctypes
from types import TracebackType
from typing import Any, Callable, Dict, List, Optional, Tuple, Type

from . import _checks
from ._native import CardInfo, CardStatus, lib
from .errors import BusyError, ClosedError, Error, MappingError, NoCardError

DIRECTION = 6
_CONTROL = 255
_DIRECTION_BITS = {1: 0x07, 2: 0x70}
KINDS = {1: "0101", 2: "494f"}

# Why a card of the scan has no slot, by its ORTEX_CARD_... state.
_NOT_FILED = {
    2: "is not opened: its BAR0 is not assigned",
    3: "is not opened: its BAR0 is a 64-bit window above 4 GiB, out of the library's reach",
    5: "is not opened: only the first four cards are",
    6: "is not reachable: a card later in device order reports the same card ID",
}
# The states whose `detail` gives the driver layer's reason: the mapping failed, or
# the header could be read only in part.
_MAP_FAILED = 4
_HEADER_PARTIAL = 7
_REFUSED = {_MAP_FAILED, _HEADER_PARTIAL}

# The bench or single card open in this process, if any.
_owner: Optional[object] = None
# The library's write-to-write delay in microseconds, which it keeps for the process.
_write_delay = 1.0


def address(bus: int, device: int, function: int) -> str:
    return f"{bus:02x}:{device:02x}.{function:x}"


def card_status(position: int) -> Optional[CardStatus]:
    status = CardStatus(size=ctypes.sizeof(CardStatus))
    return status if lib().Ortex_ext_cardstatus(position, ctypes.byref(status)) == 0 else None


def card_name(card: CardStatus) -> str:
    """"the 0101 card at 01:00.0", as tarvex names a card of the scan."""
    return f"the {KINDS.get(card.kind, '0101')} card at " + address(
        card.bus, card.device, card.function
    )


def unopened_cards() -> List[Tuple[int, str]]:
    """Each TARVEX card of the scan that the last open filed in no slot: its
    ORTEX_CARD_... state and why, as tarvex says it."""
    reasons = []
    for position in range(lib().Ortex_ext_cardcount()):
        card = card_status(position)
        if card is None or card.state not in _NOT_FILED and card.state not in _REFUSED:
            continue
        name = card_name(card)
        if card.state in _REFUSED:
            why = f"is not opened: {card.detail.decode(errors='replace')}"
        else:
            why = _NOT_FILED[card.state]
        reasons.append((card.state, f"{name} {why}"))
    return reasons


def claim() -> None:
    """Refuses a second open while a bench or card is open in this process."""
    if _owner is not None:
        raise BusyError(
            "a bench is already open in this process: the library's state is process-wide; "
            "close it first"
        )


def hold(owner: Optional[object]) -> None:
    """Records what is open now (None: nothing)."""
    global _owner
    _owner = owner


def set_write_delay(us: Any) -> None:
    """Sets the library's write-to-write delay, checked first."""
    global _write_delay
    _write_delay = _checks.write_delay(us)
    lib().Ortex_setwr2wrdly(_write_delay)


def write_delay() -> float:
    return _write_delay


def direction_value(read: int, connector: int, is_input: bool) -> int:
    # Input sets the connector's bits and keeps the rest; output keeps only the other
    # connector's bits, as tarvex and the bench utility send it.
    if is_input:
        return read | _DIRECTION_BITS[connector]
    return read & _DIRECTION_BITS[3 - connector]


class Port:
    """One 8-bit port of a card of the bench."""

    __slots__ = ("name", "_bench", "_id", "_reg", "_in", "_out")

    def __init__(self, bench: Bench, card_id: int, name: str) -> None:
        self._reg = _checks.port(name)
        self.name: str = _checks.PORTS[self._reg]
        self._bench = bench
        self._id = card_id
        self._in: Callable[[int, int], int] = lib().Ortex_in2
        self._out: Callable[[int, int, int], int] = lib().Ortex_out2

    def read(self) -> int:
        """The port's byte: an output port reads back its latch, an input port its lines."""
        if self._bench._closed:
            raise ClosedError("the bench is closed")
        return self._in(self._id, self._reg)

    def write(self, value: int) -> None:
        """Writes `value` (0-255) to the port's latch."""
        if not (type(value) is int and 0 <= value <= 255):
            _checks.byte(value)
        if self._bench._closed:
            raise ClosedError("the bench is closed")
        if self._out(self._id, self._reg, value) != 0:
            raise Error(f"card {self._id} refused the write to {self.name}")

    def __repr__(self) -> str:
        return f"<ortex.Port {self.name} of card {self._id}>"


class Interrupts:
    """The interrupt commands of a card. Nothing waits for an interrupt: poll
    :attr:`Card.status`."""

    __slots__ = ("_command",)

    def __init__(self, command: Any) -> None:
        self._command = command

    def enable(self) -> None:
        """Sends the interrupt enable command (0x0C)."""
        self._command("Ortex_enint")

    def disable(self) -> None:
        """Sends the interrupt disable command (0x08)."""
        self._command("Ortex_disint")

    def acknowledge(self) -> None:
        """Sends the interrupt acknowledge command (0x03)."""
        self._command("Ortex_ackint")


class Card:
    """A card of the bench, filed under the card ID it reports."""

    def __init__(self, bench: Bench, info: CardInfo, card_id: int) -> None:
        self._bench = bench
        #: The card ID set on the card, 0-3.
        self.id: int = card_id
        #: "0101" or "494f", the card's PCI device ID.
        self.kind: str = KINDS.get(info.kind, "0101")
        #: Its PCI address, "bb:dd.f".
        self.address: str = address(info.bus, info.device, info.function)
        #: The base address of its register window (BAR0 without its flag bits).
        self.bar0: int = info.bar0 & ~0xF
        #: Its interrupt commands.
        self.interrupts = Interrupts(self._command)

    def port(self, name: str) -> Port:
        """Port `name` of the card: 1PA 1PB 1PC (connector J6) or 2PA 2PB 2PC (J8)."""
        return Port(self._bench, self.id, name)

    def direction(self, connector: Any, way: str) -> None:
        """Makes the three ports of `connector` (1 or "J6", 2 or "J8") inputs ("in") or
        outputs ("out"): register 6 is read and written back with this connector's
        bits set or cleared."""
        number = _checks.connector(connector)
        is_input = _checks.direction(way)
        self._bench._check()
        read = lib().Ortex_in2(self.id, DIRECTION)
        lib().Ortex_out2(self.id, DIRECTION, direction_value(read, number, is_input))

    def reset(self) -> None:
        """Sends the reset command (0xC0): every port becomes an input."""
        self._command("Ortex_srst")

    @property
    def status(self) -> int:
        """The control/status register (255)."""
        self._make_current()
        return int(lib().Ortex_sts())

    def _make_current(self) -> None:
        # The single-card operations act on the card that the last multi-card call
        # reached; register 255 is refused but still makes the card current.
        self._bench._check()
        lib().Ortex_in2(self.id, _CONTROL)

    def _command(self, call: str) -> None:
        self._make_current()
        if getattr(lib(), call)() != 0:
            raise Error(f"card {self.id} has no window for the command")

    def __repr__(self) -> str:
        return f"<ortex.Card {self.id} {self.kind} at {self.address}>"


class Bench:
    """Every card that the library opened (``Ortex_open2``), until :meth:`close`."""

    def __init__(self) -> None:
        self._closed = False
        self._cards: Dict[int, Card] = {}
        for slot in range(4):
            info = CardInfo(size=ctypes.sizeof(CardInfo))
            if lib().Ortex_ext_card(slot, ctypes.byref(info)) == 0 and info.valid == 1:
                self._cards[slot] = Card(self, info, slot)
        #: Why each card that the scan found but no slot holds was not opened.
        self.unopened: List[str] = [why for _, why in unopened_cards()]

    @property
    def cards(self) -> List[Card]:
        """The open cards, by card ID."""
        return list(self._cards.values())

    def card(self, card_id: int) -> Card:
        """The card with ID `card_id` (0-3)."""
        number = _checks.card_id(card_id)
        self._check()
        if number not in self._cards:
            ids = " ".join(str(i) for i in self._cards) or "none"
            raise NoCardError(f"no card with ID {number} (cards open: {ids})", self.unopened)
        return self._cards[number]

    @property
    def write_delay(self) -> float:
        """The wait after a write to a 494f card, in microseconds (1 unless set; 0 or
        less: none; at most 1000000). The library keeps it for the process."""
        return write_delay()

    @write_delay.setter
    def write_delay(self, us: float) -> None:
        set_write_delay(us)

    def close(self) -> None:
        """Closes the cards (``Ortex_close2``); later calls on them raise
        :class:`ortex.ClosedError`."""
        if self._closed:
            return
        self._closed = True
        lib().Ortex_close2()
        hold(None)

    def _check(self) -> None:
        if self._closed:
            raise ClosedError("the bench is closed")

    def __enter__(self) -> Bench:
        return self

    def __exit__(
        self,
        kind: Optional[Type[BaseException]],
        error: Optional[BaseException],
        trace: Optional[TracebackType],
    ) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self._closed else f"cards {' '.join(map(str, self._cards)) or 'none'}"
        return f"<ortex.Bench {state}>"


def open() -> Bench:  # noqa: A001 - the package's verb, as in `with ortex.open() as bench`
    """Opens every card (the first four in device order), each under its card ID.

    Raises :class:`ortex.NoCardError` when none opened, :class:`ortex.MappingError`
    when the driver layer refused a card's window (``reasons`` holds its words), and
    :class:`ortex.BusyError` while a bench or card is open in this process."""
    claim()
    if lib().Ortex_open2() != 0:
        error = _open_failure()
        lib().Ortex_close2()
        raise error
    bench = Bench()
    hold(bench)
    return bench


def _open_failure() -> NoCardError:
    if lib().Ortex_ext_devcount() == 0:
        why = lib().Ortex_ext_scanerror().decode(errors="replace")
        return NoCardError("no TARVEX card found" + (f": {why}" if why else ""))
    found = unopened_cards()
    refused = any(state in _REFUSED for state, _ in found)
    return (MappingError if refused else NoCardError)(
        "no TARVEX card found", [why for _, why in found]
    )
