# SPDX-License-Identifier: MIT
"""What the library's PCI discovery found, and the library's version."""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import List, NamedTuple, Tuple

from ._native import PciFunction, lib
from .errors import Error, ScanError


class Version(NamedTuple):
    major: int
    minor: int


def version() -> Version:
    """The library's version (``Ortex_LibVersion``). The library also prints its banner
    on the process's standard output, as it does for every program."""
    major, minor = ctypes.c_int32(), ctypes.c_int32()
    if lib().Ortex_LibVersion(ctypes.byref(major), ctypes.byref(minor)) != 0:
        raise Error("the library did not give its version")
    return Version(major.value, minor.value)


@dataclass(frozen=True)
class PciRecord:
    """One PCI function of the discovery, with what the registry says of it."""

    bus: int
    device: int
    function: int
    vendor_id: int
    device_id: int
    subsystem_vendor_id: int
    subsystem_id: int
    class_code: int
    header_type: int
    bus_master: bool
    irq_line: int
    bars: Tuple[int, ...]
    rom_base: int
    config: bytes
    in_registry: bool
    description: str
    hardware_key: str
    enum_key: str
    class_guid: str
    header_error: str

    @property
    def address(self) -> str:
        """"bb:dd.f"."""
        return f"{self.bus:02x}:{self.device:02x}.{self.function:x}"

    @property
    def multifunction(self) -> bool:
        return bool(self.header_type & 0x80)


def _text(field: bytes) -> str:
    return field.decode("ascii", errors="replace")


def scan() -> List[PciRecord]:
    """Every PCI function the discovery found, in scan order (``Ortex_ext_scan``: the
    buses are scanned once per process). Raises :class:`ortex.ScanError` with the
    driver layer's reason when it found none."""
    count = lib().Ortex_ext_scan()
    records = []
    for index in range(count):
        f = PciFunction(size=ctypes.sizeof(PciFunction))
        if lib().Ortex_ext_device(index, ctypes.byref(f)) != 0:
            continue
        records.append(
            PciRecord(
                bus=f.bus,
                device=f.device,
                function=f.function,
                vendor_id=f.vendorId,
                device_id=f.deviceId,
                subsystem_vendor_id=f.subVendorId,
                subsystem_id=f.subSystemId,
                class_code=f.classCode,
                header_type=f.headerType,
                bus_master=bool(f.flags & 1),
                irq_line=f.irqLine,
                bars=tuple(f.bar),
                rom_base=f.romBase,
                config=bytes(f.config),
                in_registry=bool(f.inRegistry),
                description=_text(f.description),
                hardware_key=_text(f.hardwareKey),
                enum_key=_text(f.enumKey),
                class_guid=_text(f.classGuidText),
                header_error=_text(f.headerError),
            )
        )
    if not records:
        why = _text(lib().Ortex_ext_scanerror() or b"")
        raise ScanError("no PCI function found" + (f": {why}" if why else ""))
    return records
