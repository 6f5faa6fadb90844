"""Finding and binding the two libraries: the C API's and the engine it loads."""

from __future__ import annotations

import ctypes
import os
import sys
import sysconfig
from typing import Any, List, Optional

API_NAME = "libkvlwk3write.so"
ENGINE_NAME = "libkvlwk3db.so"

# The statuses of include/kvlwk3/write.h the module gives itself.
BAD_ARGUMENT, BAD_NAME, BAD_FORMAT, BAD_VALUE, TOO_MANY_ROWS, NO_ENGINE, END = 1, 3, 4, 5, 7, 8, 12


class Error(Exception):
    """A refusal of the API or the engine: `status` is the API's status,
    `engine_status` the engine's or host's own (0 when the API refused)."""

    def __init__(self, status: int, message: str, engine_status: int = 0):
        super().__init__(message)
        self.status = status
        self.message = message
        self.engine_status = engine_status


class _Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_size_t), ("code_page", ctypes.c_char_p),
                ("names_row", ctypes.c_int), ("missing_as_na", ctypes.c_int),
                ("announce_rows", ctypes.c_int), ("sync", ctypes.c_int),
                ("engine", ctypes.c_char_p), ("split", ctypes.c_int)]


class ColumnValues(ctypes.Structure):
    """kvlwk3_column_values: one column's values for put_rows."""
    _fields_ = [("numbers", ctypes.c_void_p), ("text", ctypes.c_void_p),
                ("offsets", ctypes.c_void_p), ("missing", ctypes.c_void_p)]


class Cell(ctypes.Structure):
    """kvlwk3_cell: one cell of the typed read."""
    _fields_ = [("kind", ctypes.c_int), ("row", ctypes.c_uint32), ("column", ctypes.c_uint32),
                ("number", ctypes.c_double), ("serial", ctypes.c_double),
                ("text", ctypes.c_char_p), ("bytes", ctypes.c_size_t)]


def _install_prefix() -> Optional[str]:
    """The prefix the module is installed under (PREFIX/lib/python3/dist-packages,
    PREFIX/lib/python3.X/site-packages, ...), or None."""
    packages = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    python = os.path.dirname(packages)
    lib = os.path.dirname(python)
    if (os.path.basename(packages) in ("dist-packages", "site-packages")
            and os.path.basename(python).startswith("python3")
            and os.path.basename(lib) in ("lib", "lib64")):
        return os.path.dirname(lib)
    return None


def library_directories() -> List[str]:
    """Where the libraries are looked for, in turn: KVLWK3DB_LIBRARY_DIR when
    set; the lib directories of the prefix the module is installed under, and
    of the usual install prefixes (cmake --install's default, this
    environment's, the system's); then beside the module."""
    if os.environ.get("KVLWK3DB_LIBRARY_DIR"):
        return [os.environ["KVLWK3DB_LIBRARY_DIR"]]
    prefixes = [p for p in (_install_prefix(),) if p] + [
        "/usr/local", sys.prefix, sys.base_prefix, "/usr"]
    # Under /usr the install's library directory is the platform's own
    # (lib/x86_64-linux-gnu on Debian); elsewhere lib.
    subdirs = ["lib"]
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        subdirs.append(os.path.join("lib", multiarch))
    found = []
    for d in [os.path.join(p, s) for p in prefixes for s in subdirs] + [os.path.dirname(__file__)]:
        if d not in found:
            found.append(d)
    return found


def _api_names() -> List[str]:
    """The C API's file names, its major version's first (the runtime package
    has only that one; the unversioned link comes with the development files)."""
    from kvlwk3db._version import __version__
    return [API_NAME + "." + __version__.split(".")[0], API_NAME]


def _find() -> str:
    looked = library_directories()
    for d in looked:
        if not os.path.isfile(os.path.join(d, ENGINE_NAME)):
            continue
        for name in _api_names():
            if os.path.isfile(os.path.join(d, name)):
                return os.path.join(d, name)
    raise Error(NO_ENGINE, "the kvlwk3db libraries (" + API_NAME + " and " + ENGINE_NAME +
                ") are in none of: " + ", ".join(looked) +
                " (set KVLWK3DB_LIBRARY_DIR to the directory that holds them)")


class Library:
    """The bound C API and the engine's path."""

    def __init__(self):
        api = _find()
        self.engine = os.path.join(os.path.dirname(api), ENGINE_NAME).encode()
        try:
            lib = ctypes.CDLL(api)
        except OSError as e:
            raise Error(NO_ENGINE, "cannot load " + api + ": " + str(e))
        writer = ctypes.c_void_p
        sig = {
            "kvlwk3_options_init_size": (None, [ctypes.POINTER(_Options), ctypes.c_size_t]),
            "kvlwk3_open": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(_Options),
                                           ctypes.POINTER(writer)]),
            "kvlwk3_add_column": (ctypes.c_int, [writer, ctypes.c_char_p, ctypes.c_int,
                                                 ctypes.c_size_t, ctypes.c_char_p]),
            "kvlwk3_put_number": (ctypes.c_int, [writer, ctypes.c_double]),
            "kvlwk3_put_text": (ctypes.c_int, [writer, ctypes.c_char_p, ctypes.c_size_t]),
            "kvlwk3_put_date": (ctypes.c_int, [writer, ctypes.c_int, ctypes.c_int, ctypes.c_int]),
            "kvlwk3_put_time": (ctypes.c_int, [writer, ctypes.c_double]),
            "kvlwk3_put_datetime": (ctypes.c_int, [writer, ctypes.c_double]),
            "kvlwk3_put_missing": (ctypes.c_int, [writer]),
            "kvlwk3_put_numbers": (ctypes.c_int, [writer, ctypes.c_void_p, ctypes.c_size_t]),
            "kvlwk3_put_rows": (ctypes.c_int, [writer, ctypes.c_size_t,
                                               ctypes.POINTER(ColumnValues)]),
            "kvlwk3_rows_left": (ctypes.c_size_t, [writer]),
            "kvlwk3_parts": (ctypes.c_size_t, [writer]),
            "kvlwk3_part_name": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_size_t,
                                                ctypes.POINTER(ctypes.c_void_p)]),
            "kvlwk3_finish": (ctypes.c_int, [writer]),
            "kvlwk3_abandon": (None, [writer]),
            "kvlwk3_last_message": (ctypes.c_char_p, []),
            "kvlwk3_engine_status": (ctypes.c_int32, []),
            "kvlwk3_version": (ctypes.c_char_p, []),
            "kvlwk3_status_text": (ctypes.c_char_p, [ctypes.c_int]),
            "kvlwk3_read_cells": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p,
                                                 ctypes.POINTER(ctypes.c_void_p),
                                                 ctypes.POINTER(ctypes.c_size_t)]),
            "kvlwk3_free": (None, [ctypes.c_void_p]),
            "kvlwk3_open_cells": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p,
                                                 ctypes.POINTER(ctypes.c_void_p)]),
            "kvlwk3_next_cell": (ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(Cell)]),
            "kvlwk3_close_cells": (None, [ctypes.c_void_p]),
        }
        for name, (restype, argtypes) in sig.items():
            f = getattr(lib, name)
            f.restype = restype
            f.argtypes = argtypes
            setattr(self, name[len("kvlwk3_"):], f)

    def __getattr__(self, name: str) -> Any:
        # The entries are bound in __init__; this only tells type checkers so.
        raise AttributeError(name)

    def error(self, status: int) -> Error:
        """The Error for a status just returned on this thread."""
        message = self.last_message().decode("utf-8", "replace")
        return Error(status, message or self.status_text(status).decode(), self.engine_status())

    def options(self, code_page: Optional[str], names_row: bool, na: bool, sync: bool,
                split: bool = False) -> _Options:
        o = _Options()
        self.options_init_size(ctypes.byref(o), ctypes.sizeof(o))
        o.code_page = code_page.encode() if code_page else None
        o.names_row = int(bool(names_row))
        o.missing_as_na = int(bool(na))
        o.sync = int(bool(sync))
        o.split = int(bool(split))
        o.engine = self.engine
        return o


_bound = None


def library():
    global _bound
    if _bound is None:
        _bound = Library()
    return _bound
