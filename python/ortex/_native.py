# SPDX-License-Identifier: MIT
"""Finding and loading the Ortex_32 library, and the C types of its interface."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import struct
from typing import Any, List, Optional, Tuple

from .errors import Error, LibraryNotFoundError

#: Names the library's file, or its folder; an explicit path passed to
#: :func:`ortex.load_library` comes first.
ENVIRONMENT = "ORTEX_LIBRARY"

if os.name == "nt":
    _FILES = ["Ortex_32.dll"]
    # The library's calls are stdcall on 32-bit Windows.
    _LOADER: Any = getattr(ctypes, "WinDLL")
else:
    _FILES = ["libOrtex_32.so.0", "libOrtex_32.so"]
    _LOADER = ctypes.CDLL

_i32 = ctypes.c_int32
_u8 = ctypes.c_uint8
_u16 = ctypes.c_uint16
_u32 = ctypes.c_uint32


class PciFunction(ctypes.Structure):
    _fields_ = [
        ("size", _u32),
        ("bus", _u8),
        ("device", _u8),
        ("function", _u8),
        ("vendorId", _u16),
        ("deviceId", _u16),
        ("subVendorId", _u16),
        ("subSystemId", _u16),
        ("classCode", _u32),
        ("headerType", _u32),
        ("flags", _u32),
        ("irqLine", _u32),
        ("bar", _u32 * 6),
        ("romBase", _u32),
        ("config", _u8 * 256),
        ("inRegistry", _i32),
        ("description", ctypes.c_char * 260),
        ("hardwareKey", ctypes.c_char * 260),
        ("enumKey", ctypes.c_char * 260),
        ("classGuidText", ctypes.c_char * 256),
        ("headerError", ctypes.c_char * 512),
    ]


class CardInfo(ctypes.Structure):
    _fields_ = [
        ("size", _u32),
        ("valid", _i32),
        ("kind", _i32),
        ("deviceId", _u16),
        ("bus", _u8),
        ("device", _u8),
        ("function", _u8),
        ("bar0", _u32),
    ]


class CardStatus(ctypes.Structure):
    _fields_ = [
        ("size", _u32),
        ("state", _i32),
        ("cardId", _i32),
        ("kind", _i32),
        ("deviceId", _u16),
        ("bus", _u8),
        ("device", _u8),
        ("function", _u8),
        ("bar0", _u32),
        ("detail", ctypes.c_char * 512),
    ]


# Each call: its name, its argument types; every one returns int32_t. The register
# accesses are left to ctypes' default conversion of int arguments and result (C int,
# which is int32_t on every target of the library): declaring them would more than
# double the cost of each call, and the package checks their values first.
_CALLS: List[Tuple[str, Optional[List[Any]]]] = [
    ("Ortex_open2", []),
    ("Ortex_close2", []),
    ("Ortex_in2", None),
    ("Ortex_out2", None),
    ("Ortex_getvalidid2", [ctypes.POINTER(_i32)]),
    ("Ortex_open", [_i32]),
    ("Ortex_close", []),
    ("Ortex_in", None),
    ("Ortex_out", None),
    ("Ortex_srst", []),
    ("Ortex_enint", []),
    ("Ortex_disint", []),
    ("Ortex_ackint", []),
    ("Ortex_sts", []),
    ("Ortex_setwr2wrdly", [ctypes.c_double]),
    ("Ortex_LibVersion", [ctypes.POINTER(_i32), ctypes.POINTER(_i32)]),
    ("Ortex_ext_scan", []),
    ("Ortex_ext_scanerror", []),
    ("Ortex_ext_devcount", []),
    ("Ortex_ext_device", [_i32, ctypes.POINTER(PciFunction)]),
    ("Ortex_ext_card", [_i32, ctypes.POINTER(CardInfo)]),
    ("Ortex_ext_cardcount", []),
    ("Ortex_ext_cardstatus", [_i32, ctypes.POINTER(CardStatus)]),
]

# Ortex_32.dll exports the version query under its decorated name alone.
_WINDOWS_EXPORTS = {"Ortex_LibVersion": "_Ortex_LibVersion@8"}

_library: Optional[Any] = None
_path: str = ""


def _candidates(explicit: Optional[str]) -> List[str]:
    """What to try, in order: an explicit path, else ORTEX_LIBRARY, else the installed
    library by the system's search. A folder stands for the library's file in it."""
    given = explicit if explicit is not None else os.environ.get(ENVIRONMENT, "")
    if given:
        if os.path.isdir(given):
            return [os.path.abspath(os.path.join(given, name)) for name in _FILES]
        return [os.path.abspath(given)]
    found = [] if os.name != "nt" else [ctypes.util.find_library("Ortex_32") or ""]
    return _FILES + [path for path in found if path]


def _why(error: OSError) -> str:
    why = str(error) or type(error).__name__
    if os.name == "nt" and struct.calcsize("P") == 8:
        why += " (this Python is 64-bit; the 32-bit Ortex_32.dll needs a 32-bit Python)"
    return why


def export_name(name: str, windows: bool) -> str:
    """The name under which the library exports call `name`."""
    return _WINDOWS_EXPORTS.get(name, name) if windows else name


def _bind(library: Any, path: str) -> None:
    for name, argtypes in _CALLS:
        export = export_name(name, os.name == "nt")
        try:
            call = library[export]
        except AttributeError:
            raise Error(f"the Ortex_32 library at {path} has no {export}") from None
        setattr(library, name, call)
        if argtypes is None:
            continue
        call.argtypes = argtypes
        call.restype = ctypes.c_char_p if name == "Ortex_ext_scanerror" else _i32


def load(explicit: Optional[str] = None) -> str:
    """Loads the library unless one is loaded; returns the path or name it came from."""
    global _library, _path
    if _library is not None:
        if explicit is not None and os.path.abspath(explicit) != _path:
            raise Error(f"the Ortex_32 library is already loaded from {_path}")
        return _path
    tried: List[Tuple[str, str]] = []
    for candidate in _candidates(explicit):
        try:
            library = _LOADER(candidate)
        except OSError as error:
            tried.append((candidate, _why(error)))
            continue
        _bind(library, candidate)
        _library, _path = library, candidate
        return _path
    raise LibraryNotFoundError(tried)


def lib() -> Any:
    """The loaded library, loading it on first use."""
    if _library is None:
        load()
    return _library
