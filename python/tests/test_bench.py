# SPDX-License-Identifier: MIT
"""The package's calls on the demo bench, each checked in the simulator's trace:
card 2 is a 0101 card whose J6 is cabled to its J8, card 0 a 494f card with fixed
input levels."""

from __future__ import annotations

import json
import math

import pytest
from conftest import Access, Sim, tool

import ortex

PORT_OFFSETS = [("1PA", 0x00), ("1pb", 0x04), ("1PC", 0x08), ("2PA", 0x0C), ("2pB", 0x10), ("2PC", 0x14)]
DIRECTION, CONTROL = 0x18, 0x3FC


def test_cards_are_those_the_tool_lists(bench: ortex.Bench) -> None:
    listed = json.loads(tool("list", "--json"))
    assert [(c.id, c.kind, c.address, c.bar0) for c in bench.cards] == [
        (c["id"], c["kind"], c["address"], c["bar0"]) for c in listed
    ]
    assert bench.unopened == []
    assert bench.card(2).kind == "0101" and bench.card(0).kind == "494f"


def test_open_reads_each_cards_id_and_close_ends_it(sim: Sim) -> None:
    with ortex.open() as bench:
        assert {(a.card, a.op, a.offset) for a in sim.new()} == {
            (0, "load", DIRECTION),
            (2, "load", DIRECTION),
        }
        port = bench.card(2).port("1PA")
    with pytest.raises(ortex.ClosedError, match="the bench is closed"):
        port.read()
    with pytest.raises(ortex.ClosedError):
        port.write(1)
    with pytest.raises(ortex.ClosedError):
        bench.card(2)
    assert sim.new() == []
    bench.close()  # a second close does nothing


def test_one_open_bench_per_process(bench: ortex.Bench, sim: Sim) -> None:
    for second in (ortex.open, lambda: ortex.open_card(0)):
        with pytest.raises(ortex.BusyError, match="already open in this process"):
            second()
    assert sim.new() == []
    bench.close()
    with ortex.open() as again:
        assert [c.id for c in again.cards] == [0, 2]


@pytest.mark.parametrize("name,offset", PORT_OFFSETS)
def test_write_stores_the_byte_in_the_ports_register(bench, sim, name, offset) -> None:
    bench.card(2).port(name).write(0xA5)
    assert [(a.card, a.op, a.offset, a.value) for a in sim.new()] == [(2, "store", offset, 0xA5)]


@pytest.mark.parametrize("name,offset", PORT_OFFSETS)
def test_read_loads_the_ports_register(bench, sim, name, offset) -> None:
    value = bench.card(0).port(name).read()
    assert [(a.card, a.op, a.offset, a.value) for a in sim.new()] == [(0, "load", offset, value)]


def test_loopback_through_the_cable(bench: ortex.Bench, sim: Sim) -> None:
    card = bench.card(2)
    card.direction("J6", "out")
    card.direction("J8", "in")
    for value in (0x00, 0x5A, 0xFF):
        card.port("1PA").write(value)
        assert card.port("2PA").read() == value


def test_fixed_levels_of_the_494f_card(bench: ortex.Bench) -> None:
    card = bench.card(0)
    assert [card.port(p).read() for p in ("1PA", "1PB", "1PC", "2PA", "2PB", "2PC")] == [
        0x5A, 0xA5, 0x0F, 0xFF, 0x00, 0x81,
    ]


# From power-on (every port an input) card 2's register 6 reads 0xF7: ID 2 sets bit 7.
# "out" keeps only the other connector's bits; "in" sets this one's.
DIRECTIONS = [
    (1, "out", 0x70),
    ("J6", "OUT", 0x70),
    (2, "out", 0x07),
    ("j8", "out", 0x07),
    ("1", "in", 0xF7),
    ("2", "In", 0xF7),
]


@pytest.mark.parametrize("connector,way,stored", DIRECTIONS)
def test_direction_rewrites_register_6(bench, sim, connector, way, stored) -> None:
    bench.card(2).direction(connector, way)
    assert [(a.card, a.op, a.offset, a.value) for a in sim.new()] == [
        (2, "load", DIRECTION, 0xF7),
        (2, "store", DIRECTION, stored),
    ]


COMMANDS = [
    (lambda card: card.reset(), 0xC0),
    (lambda card: card.interrupts.enable(), 0x0C),
    (lambda card: card.interrupts.disable(), 0x08),
    (lambda card: card.interrupts.acknowledge(), 0x03),
]


@pytest.mark.parametrize("command,byte", COMMANDS)
@pytest.mark.parametrize("card_id", [0, 2])
def test_commands_go_to_the_control_register(bench, sim, command, byte, card_id) -> None:
    command(bench.card(card_id))
    assert [(a.card, a.op, a.offset, a.value) for a in sim.new()] == [
        (card_id, "store", CONTROL, byte)
    ]


def test_status_follows_interrupts_and_changes(bench: ortex.Bench, sim: Sim) -> None:
    card = bench.card(2)
    card.direction("J6", "out")
    card.interrupts.enable()
    assert card.status & 0x01
    card.port("1PA").write(0x01)  # moves 2PA's lines through the cable: a change
    assert card.status == 0x07
    card.interrupts.acknowledge()
    sim.mark()
    status = card.status
    assert status == 0x01
    assert [(a.card, a.op, a.offset, a.value) for a in sim.new()] == [(2, "load", CONTROL, status)]
    card.reset()
    assert card.status == 0x00


def test_write_delay_spaces_writes_to_the_494f_card(bench: ortex.Bench, sim: Sim) -> None:
    assert bench.write_delay == 1.0
    bench.write_delay = 500
    try:
        port = bench.card(0).port("1PA")
        port.write(1)
        port.write(2)
    finally:
        bench.write_delay = 1.0
    first, second = sim.new()
    assert second.time_ns - first.time_ns >= 500_000


BAD_INPUT = [
    (lambda b: b.card(2).port("3PA"), "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not '3PA'"),
    (lambda b: b.card(2).port(""), "PORT must be one of 1PA 1PB 1PC 2PA 2PB 2PC, not ''"),
    (lambda b: b.card(2).port("1PA\n"), r"not '1PA\\n'"),
    (lambda b: b.card(2).port(3), "PORT must be one of .*, not '3'"),
    (lambda b: b.card(2).port("1PA").write(256), r"BYTE must be a number from 0 to 255 \(0x5a, 90\), not '256'"),
    (lambda b: b.card(2).port("1PA").write(-1), "BYTE .* not '-1'"),
    (lambda b: b.card(2).port("1PA").write("0x5a"), "BYTE .* not '0x5a'"),
    (lambda b: b.card(2).port("1PA").write(1.0), "BYTE .* not '1.0'"),
    (lambda b: b.card(2).port("1PA").write(True), "BYTE .* not 'True'"),
    (lambda b: b.card(4), "CARD must be a card ID from 0 to 3, not '4'"),
    (lambda b: b.card(-1), "CARD must be a card ID from 0 to 3, not '-1'"),
    (lambda b: b.card("2"), "CARD must be a card ID from 0 to 3, not '2'"),
    (lambda b: b.card(2).direction(3, "in"), "CONNECTOR must be 1, J6, 2 or J8, not '3'"),
    (lambda b: b.card(2).direction("J7", "in"), "CONNECTOR must be 1, J6, 2 or J8, not 'J7'"),
    (lambda b: b.card(2).direction(1, "up"), "the direction must be 'in' or 'out', not 'up'"),
    (lambda b: setattr(b, "write_delay", math.inf), "the write-to-write delay must be .* not 'inf'"),
    (lambda b: setattr(b, "write_delay", math.nan), "the write-to-write delay .* not 'nan'"),
    (lambda b: setattr(b, "write_delay", 1_000_001), "up to 1000000 .* not '1000001'"),
    (lambda b: setattr(b, "write_delay", "5"), "the write-to-write delay .* not '5'"),
    (lambda b: setattr(b, "write_delay", 10**400), "the write-to-write delay .* not '1000"),
    (lambda b: b.card(10**400), "CARD must be a card ID from 0 to 3, not '1000"),
    (lambda b: b.card(2).port("x" * 100), r"not 'x{64}\.\.\. \(100 characters\)'"),
]


@pytest.mark.parametrize("call,words", BAD_INPUT)
def test_bad_input_is_refused_and_touches_nothing(bench, sim, call, words) -> None:
    with pytest.raises(ValueError, match=words) as refused:
        call(bench)
    assert isinstance(refused.value, ortex.InputError)
    assert sim.new() == []
    assert bench.write_delay == 1.0


def test_a_card_id_without_a_card(bench: ortex.Bench, sim: Sim) -> None:
    with pytest.raises(ortex.NoCardError, match=r"^no card with ID 1 \(cards open: 0 2\)$"):
        bench.card(1)
    assert sim.new() == []


def test_version(capfd) -> None:
    assert ortex.version() == (1, 1)
    assert ortex.version().major == 1
    assert "Veltrane ORTEX DLL V1.01" in capfd.readouterr().out


def test_scan_gives_the_records_the_tool_scans() -> None:
    records = ortex.scan()
    scanned = [line.split()[:3] for line in tool("scan").splitlines()]
    assert [[r.address, f"{r.class_code >> 8:04x}:", f"{r.vendor_id:04x}:{r.device_id:04x}"] for r in records] == scanned
    card = next(r for r in records if r.address == "01:00.0")
    assert (card.vendor_id, card.device_id, card.subsystem_id) == (0x534E, 0x0101, 0x0101)
    assert card.bars[0] == 0xFD000000 and card.config[:2] == b"\x4e\x53"
    assert card.in_registry and card.description


class TestSingleCard:
    """The single-card form: card 0 in device order is the 0101 card (ID 2), 1 the 494f."""

    def test_open_gives_the_card_at_its_position(self, sim: Sim) -> None:
        with ortex.open_card(0) as card:
            assert (card.kind, card.address, card.bar0) == ("0101", "01:00.0", 0xFD000000)
            sim.mark()
            assert card.id == 2
            assert [(a.card, a.op, a.offset) for a in sim.new()] == [(2, "load", DIRECTION)]
        with ortex.open_card(1) as card:
            assert (card.kind, card.id) == ("494f", 0)

    def test_ports_commands_and_status(self, sim: Sim) -> None:
        with ortex.open_card(0) as card:
            sim.mark()
            card.direction("J6", "out")
            card.port("1PB").write(0x3C)
            assert card.port("2PB").read() == 0x3C
            card.interrupts.enable()
            card.interrupts.disable()
            card.interrupts.acknowledge()
            status = card.status
            card.reset()
            assert [(a.op, a.offset, a.value) for a in sim.new()] == [
                ("load", DIRECTION, 0xF7),
                ("store", DIRECTION, 0x70),
                ("store", 0x04, 0x3C),
                ("load", 0x10, 0x3C),
                ("store", CONTROL, 0x0C),
                ("store", CONTROL, 0x08),
                ("store", CONTROL, 0x03),
                ("load", CONTROL, status),
                ("store", CONTROL, 0xC0),
            ]
            port = card.port("1PA")
        with pytest.raises(ortex.ClosedError, match="the card is closed"):
            port.read()

    def test_bad_input_touches_nothing(self, sim: Sim) -> None:
        with ortex.open_card(0) as card:
            sim.mark()
            for call in (
                lambda: card.port("1PD"),
                lambda: card.port("1PA").write(300),
                lambda: card.direction("J9", "out"),
                lambda: card.direction(1, "sideways"),
            ):
                with pytest.raises(ortex.InputError):
                    call()
            assert sim.new() == []

    def test_refusals(self, sim: Sim) -> None:
        with pytest.raises(ortex.NoCardError, match=r"^no TARVEX card at position 2 \(cards found: 2\)$"):
            ortex.open_card(2)
        with pytest.raises(ortex.InputError, match="the card's position must be a number from 0, not '-1'"):
            ortex.open_card(-1)
        with ortex.open_card(0):
            with pytest.raises(ortex.BusyError):
                ortex.open()
        with ortex.open() as bench:
            assert len(bench.cards) == 2
