"""Reading a worksheet back: its cells as typed Python values (the library's
typed read), as a DataFrame the way pd.read_excel gives one, or as the text
wk3dump --cells shows."""

from __future__ import annotations

import csv
import ctypes
import datetime
import io
from typing import Any, List, Optional

from kvlwk3db._library import END, Cell, library
from kvlwk3db._paths import PathLike, path_bytes

# The kinds of include/kvlwk3/write.h's typed read.
NUMBER, LABEL, DATE, DATETIME, TIME, NA = range(6)
_EPOCH = datetime.datetime(1970, 1, 1)
_EPOCH_DAY = _EPOCH.toordinal()
_MILLISECONDS_A_DAY = 86400 * 1000


def _time(seconds: float) -> datetime.time:
    ms = min(max(int(round(seconds * 1000)), 0), _MILLISECONDS_A_DAY - 1)
    return datetime.time(ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000 * 1000)


def _value(cell: Cell) -> Any:
    kind = cell.kind
    if kind == NUMBER:
        return cell.number
    if kind == LABEL:
        return ctypes.string_at(cell.text, cell.bytes).decode("utf-8", "surrogateescape")
    if kind == DATE:
        return datetime.date.fromordinal(_EPOCH_DAY + int(cell.number))
    if kind == DATETIME:
        return _EPOCH + datetime.timedelta(milliseconds=round(cell.number * 1000))
    if kind == TIME:
        return _time(cell.number)
    return None


def read(path: PathLike, code_page: Optional[str] = None) -> List[List[Any]]:
    """The cells of a WK3 file as rows of one width (row 0 the names row, when
    the file has one): numbers as float, labels as str (decoded from
    code_page, CP850 by default), dates as datetime.date, datetimes as
    datetime.datetime, times of day as datetime.time, empty cells and NA as
    None. A label's bytes that are no UTF-8 (code_page="none" on another
    page's bytes) are kept as lone surrogates, as os.fsdecode keeps them. A number in a date format that falls on midnight reads as a date;
    rows after the last cell are no rows of the grid, as pd.read_excel drops
    trailing empty rows."""
    lib = library()
    cells = ctypes.c_void_p()
    status = lib.open_cells(path_bytes(path), code_page.encode() if code_page else None,
                            ctypes.byref(cells))
    if status:
        raise lib.error(status)
    grid: List[List[Any]] = []
    width = 0
    try:
        cell = Cell()
        while True:
            status = lib.next_cell(cells, ctypes.byref(cell))
            if status == END:
                break
            if status:
                raise lib.error(status)
            while len(grid) <= cell.row:
                grid.append([])
            row = grid[cell.row]
            if len(row) <= cell.column:
                row.extend([None] * (cell.column + 1 - len(row)))
            row[cell.column] = _value(cell)
            width = max(width, cell.column + 1)
    finally:
        lib.close_cells(cells)
    for row in grid:
        row.extend([None] * (width - len(row)))
    return grid


def read_text(path: PathLike, code_page: Optional[str] = None) -> List[List[str]]:
    """The cells of a WK3 file as rows of text, as wk3dump --cells shows them:
    empty cells "", NA "#N/A", dates and times as ISO text (what read gave
    before it gave typed values)."""
    lib = library()
    text = ctypes.c_void_p()
    size = ctypes.c_size_t()
    status = lib.read_cells(path_bytes(path), code_page.encode() if code_page else None,
                            ctypes.byref(text), ctypes.byref(size))
    if status:
        raise lib.error(status)
    try:
        data = ctypes.string_at(text, size.value).decode("utf-8", "surrogateescape")
    finally:
        lib.free(text)
    return [row for row in csv.reader(io.StringIO(data, newline=""))]


def _frame_column(values: List[Any]):
    import numpy as np
    import pandas as pd
    present = [v for v in values if v is not None]
    if not present or all(isinstance(v, float) for v in present):
        numbers = np.array([np.nan if v is None else v for v in values], dtype="float64")
        if present and len(present) == len(values) and all(v.is_integer() for v in present):
            return pd.Series(numbers.astype("int64"))
        return pd.Series(numbers)
    if all(isinstance(v, datetime.date) for v in present):
        return pd.Series(pd.to_datetime(pd.Series(values, dtype=object)))
    return pd.Series([np.nan if v is None else v for v in values], dtype=object)


def read_frame(path: PathLike, code_page: Optional[str] = None,
               header: Optional[int] = 0) -> Any:
    """A WK3 file as a pandas DataFrame, as pd.read_excel gives a sheet: row
    `header` the column names (header=None: columns numbered 0, 1, ...; an
    empty name "Unnamed: K"), the rows below it with a RangeIndex; a column of
    numbers float64, or int64 when every value is a whole number; of dates or
    datetimes datetime64; anything else object (labels str, times
    datetime.time); empty cells and NA are NaN (NaT in datetime64)."""
    import pandas as pd
    if header is not None and not isinstance(header, int) or isinstance(header, bool):
        raise TypeError("header is the names row's number or None, not %r" % (header,))
    grid = read(path, code_page)
    width = len(grid[0]) if grid else 0
    if header is None:
        names: List[Any] = list(range(width))
        body = grid
    else:
        names = []
        for k, v in enumerate(grid[header] if header < len(grid) else [None] * width):
            if v is None:
                v = "Unnamed: %d" % k
            elif isinstance(v, float) and v.is_integer():
                v = int(v)
            names.append(v)
        body = grid[header + 1:]
    data = {k: _frame_column([row[k] for row in body]) for k in range(width)}
    frame = pd.DataFrame(data, index=pd.RangeIndex(len(body)))
    frame.columns = names
    return frame
