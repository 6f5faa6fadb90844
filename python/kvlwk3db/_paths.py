"""A path as the C API takes it: through os.fspath, as bytes, whole."""

from __future__ import annotations

import os
from typing import Union

from kvlwk3db._library import BAD_NAME, Error

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def path_bytes(path: PathLike, what: str = "the path") -> bytes:
    """str, bytes or a path-like as the file system's bytes; anything else a
    TypeError (a file object too: the module writes and reads files by
    name), a NUL a ValueError, as open() has them."""
    if hasattr(path, "read") or hasattr(path, "write"):
        raise TypeError("%s is a file object (%s): kvlwk3db writes and reads files by name; "
                        "give a path, e.g. of a temporary file, and copy its bytes" %
                        (what, type(path).__name__))
    try:
        named = os.fspath(path)
    except TypeError:
        raise TypeError("%s is a str, bytes or os.PathLike, not %s" %
                        (what, type(path).__name__)) from None
    encoded = os.fsencode(named)
    if b"\0" in encoded:
        raise ValueError("%s %r holds a NUL character" % (what, named))
    return encoded


def output_path(path: PathLike) -> bytes:
    """An output name; the extension alone (".WK3", "out/.wk3") is refused as
    wk3export refuses it, rather than written as ".WK3.WK3"."""
    encoded = path_bytes(path, "the output")
    file = encoded.replace(b"\\", b"/").rsplit(b"/", 1)[-1]
    if file.upper() == b".WK3":
        raise Error(BAD_NAME, "the output %s has no name before its extension: give one, such as "
                              "out.WK3" % os.fsdecode(encoded))
    return encoded
