"""Reading a worksheet's cells back, as wk3dump --cells shows them."""

import csv
import ctypes
import io

from kvlwk3db._library import library
from kvlwk3db._paths import path_bytes


def read(path, code_page=None):
    """The cells of a WK3 file as rows of text (row 0 the names row, when the
    file has one): empty cells "", NA "#N/A", labels decoded from code_page
    (CP850 by default), dates and times as ISO text."""
    lib = library()
    text = ctypes.c_void_p()
    size = ctypes.c_size_t()
    status = lib.read_cells(path_bytes(path), code_page.encode() if code_page else None,
                            ctypes.byref(text), ctypes.byref(size))
    if status:
        raise lib.error(status)
    try:
        data = ctypes.string_at(text, size.value).decode("utf-8")
    finally:
        lib.free(text)
    return [row for row in csv.reader(io.StringIO(data, newline=""))]
