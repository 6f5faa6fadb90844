"""Writing a worksheet: columns of a kind, then rows of values, through one
writer of the C API."""

from __future__ import annotations

import array
import ctypes
import datetime
import itertools
import operator
import os
import re
from typing import Any, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple, Union

from kvlwk3db import _kinds
from kvlwk3db._kinds import KINDS, Column, Where
from kvlwk3db._library import (BAD_ARGUMENT, BAD_FORMAT, BAD_VALUE, TOO_MANY_ROWS, ColumnValues,
                               Error, library)
from kvlwk3db._paths import PathLike, output_path

# The display format a kind gets unless one is given.
DEFAULT_FORMATS = {"number": None, "text": None, "date": "date", "time": "time",
                   "datetime": "datetime"}


def _na(na: Union[str, bool]) -> bool:
    """Whether missing numbers are written as the worksheet's NA."""
    if na is True or na == "NA":
        return True
    if na is False or na == "empty":
        return False
    raise ValueError("na is \"empty\" (missing numbers as empty cells) or \"NA\" (as the "
                     "worksheet's NA), not %r" % (na,))


def _checked_arguments(path: PathLike, bools: str, big_integers: str, na: Union[str, bool],
                       split: Any) -> Tuple[bytes, bool]:
    """The arguments write and write_rows share, checked before anything is
    read: the output's path and whether missing numbers are NA."""
    target = output_path(path)
    _kinds.check_bools(bools)
    _kinds.check_big_integers(big_integers)
    missing_as_na = _na(na)
    if not isinstance(split, bool):
        raise TypeError("split is True or False, not %r" % (split,))
    return target, missing_as_na


def _format_kind(lib: Any, word: str, key: Any) -> str:
    """The kind of values a format word makes a number column take, asked of
    the library with a writer that never writes."""
    w = ctypes.c_void_p()
    status = lib.open(b"format-probe", None, ctypes.byref(w))
    if status:
        raise lib.error(status)
    try:
        status = lib.add_column(w, b"f", 0, 0, word.encode("utf-8"))
        if status:
            e = lib.error(status)
            raise Error(status, "formats={%r: %r}: %s" % (key, word, _unplaced(e.message,
                                                                               "column f: ")))
        for kind, put in (("number", lambda: lib.put_number(w, 0.0)),
                          ("date", lambda: lib.put_date(w, 2000, 1, 1)),
                          ("time", lambda: lib.put_time(w, 0.0)),
                          ("datetime", lambda: lib.put_datetime(w, 0.0))):
            if put() == 0:
                return kind
        raise Error(BAD_FORMAT, "formats={%r: %r}: the format takes no value" % (key, word))
    finally:
        lib.abandon(w)


def _same(a: Any, b: Any) -> bool:
    try:
        return bool(a == b)
    except (TypeError, ValueError):
        return False


def _formats(lib: Any, columns: List[Column], formats: Optional[Mapping[Any, str]]) -> List[Any]:
    """Each column's display format: the one `formats` names it by (its name
    as written or its label), refused when it names no column or cannot apply
    to the column's values, as wk3export refuses --format; else its kind's."""
    chosen: Dict[int, Any] = {}
    if formats is not None:
        if not isinstance(formats, Mapping):
            raise TypeError("formats maps column names to format words, not %s" %
                            type(formats).__name__)
        for key, word in formats.items():
            if not isinstance(word, str):
                raise TypeError("formats={%r: %r}: a format is a word such as \"fixed.2\"" %
                                (key, word))
            matched = [k for k, c in enumerate(columns) if _same(c.key, key) or c.name == key]
            if not matched:
                raise Error(BAD_FORMAT, "formats={%r: %r}: no column is named %r (the columns: "
                                        "%s)" % (key, word, key,
                                                 ", ".join(repr(c.name) for c in columns)))
            kind = _format_kind(lib, word, key)
            for k in matched:
                c = columns[k]
                if c.kind == "text":
                    raise Error(BAD_FORMAT, "formats={%r: %r}: the column is text, and a format "
                                            "applies to numbers, dates and times: leave it out"
                                % (key, word))
                if kind != c.kind:
                    raise Error(BAD_FORMAT, "formats={%r: %r}: the column holds %ss, give it a %s "
                                            "format" % (key, word, c.kind, c.kind))
                chosen[k] = word
    return [chosen.get(k, DEFAULT_FORMATS[c.kind]) for k, c in enumerate(columns)]


_PLACE = re.compile(r"^row (\d+), column (\d+) \(")
# The library's advice in the terms of its C options, and the same in this
# module's arguments.
_ADVICE = [
    (re.compile(r": give the code page (\S+) to replace what it lacks$"),
     r': give code_page="\1" to replace what the code page lacks'),
    (re.compile(r": give it as missing, or the column as text$"),
     r": give it as missing (None, NaN or NaT), or the column as text ({as_text})"),
    # The module always sizes a text column to its widest value.
    (re.compile(r"wider than its (\d+): declare the column wider, or 0 for the widest$"),
     r"more than the \1 a label holds: shorten it"),
]


def _unplaced(message: str, prefix: str) -> str:
    """A library message without the place it starts with: the module names
    the place itself, by name and index label."""
    return message[len(prefix):] if message.startswith(prefix) else message


def _in_python(said: str, column: Column) -> str:
    for pattern, replacement in _ADVICE:
        said = pattern.sub(replacement.replace("{as_text}", column.where.as_text), said)
    return said


def _source(column: Column, row: int) -> Any:
    source = column.source
    return source.iloc[row] if hasattr(source, "iloc") else source[row]


def _refusal(lib: Any, status: int, columns: List[Column], first_row: int) -> Error:
    """A refusal of the library, placed by this module's words when it names
    a row and a column: the column's name, the row's position and index
    label, the value, and what to do in this module's arguments."""
    e = lib.error(status)
    place = _PLACE.match(e.message)
    if place is None or not 0 < int(place.group(2)) <= len(columns):
        return e
    row = first_row + int(place.group(1)) - 1
    column = columns[int(place.group(2)) - 1]
    said = _in_python(_unplaced(e.message, place.group(0) + column.name + "): "), column)
    if column.kind in ("date", "datetime"):  # the library names the value
        refusal = Error(status, "%s: %s" % (column.where.cell(row), said))
    else:
        refusal = column.where.refuse(row, _source(column, row), said, status)
    refusal.engine_status = e.engine_status
    return refusal


_SIZE_T = next(code for code in "LQ" if array.array(code).itemsize == ctypes.sizeof(
    ctypes.c_size_t))
_EPOCH_DAY = datetime.date(1970, 1, 1).toordinal()


def _numpy() -> Any:
    """numpy, when there is one: write_rows works without it."""
    try:
        import numpy
    except ImportError:
        return None
    return numpy


def _labels(column: Column):
    """A text column as put_rows takes it: the UTF-8 bytes of all its values
    one after another, the offsets between them, one byte a value for missing."""
    values = column.values
    numpy = _numpy()
    if numpy is not None:
        # Encoded at once, NUL between the values (which a label may not
        # hold): where the NULs fall gives the offsets.
        missing = column.missing
        if missing is None:
            missing = numpy.fromiter(map(operator.is_, values, itertools.repeat(None)),
                                     dtype=bool, count=len(values))
        present = values
        if missing.any():
            present = ["" if v is None else v for v in values]
        try:
            blob = "\0".join(present).encode("utf-8")
        except (TypeError, UnicodeEncodeError):  # bytes among them, or no character
            blob = None
        if blob is not None:
            ends = numpy.flatnonzero(numpy.frombuffer(blob, dtype=numpy.uint8) == 0)
            if len(ends) == max(0, len(values) - 1):
                offsets = numpy.empty(len(values) + 1, dtype=numpy.uintp)
                offsets[0] = 0
                offsets[1:-1] = ends - numpy.arange(len(ends), dtype=numpy.uintp)
                offsets[-1] = len(blob) - len(ends)
                return blob.replace(b"\0", b""), offsets, missing.astype(numpy.uint8)
    return _labels_one_by_one(column)


def _labels_one_by_one(column: Column):
    values = [v if v is None else _kinds.text(v) for v in column.values]
    try:
        encoded = [b"" if v is None else v if isinstance(v, bytes) else v.encode("utf-8")
                   for v in values]
    except UnicodeEncodeError:
        for r, v in enumerate(values):
            try:
                if isinstance(v, str):
                    v.encode("utf-8")
            except UnicodeEncodeError as e:
                raise column.where.refuse(r, v, "the text holds %r, which is no character: "
                                                "replace it" % (e.object[e.start:e.end],))
        raise
    blob = b"".join(encoded)
    if b"\0" in blob:
        r = next(r for r, b in enumerate(encoded) if b"\0" in b)
        raise column.where.refuse(r, values[r], "a label holds no NUL character: remove or "
                                                "replace it")
    offsets = array.array(_SIZE_T, [0])
    offsets.extend(itertools.accumulate(map(len, encoded)))
    missing = array.array("B", [v is None for v in values])
    return blob, offsets, missing


def _numbers(column: Column):
    """A number, date, time or datetime column as put_rows takes it: doubles,
    NaN missing; a date as days since 1970-01-01."""
    values = column.values
    numpy = _numpy()
    if column.kind == "number" and not isinstance(values, list) and numpy is not None:
        return numpy.ascontiguousarray(values, dtype="float64")
    nan = float("nan")
    if column.kind == "date":
        return array.array("d", [nan if v is None else float(v.toordinal() - _EPOCH_DAY)
                                 for v in values])
    return array.array("d", [nan if v is None else v for v in values])


def _address(block: Any) -> int:
    if isinstance(block, array.array):
        return block.buffer_info()[0] if len(block) else 0
    return block.ctypes.data if block.size else 0


def _column_values(columns: List[Column]):
    """Every column's values for put_rows, and the buffers behind them, which
    must live until the call returns."""
    given = (ColumnValues * max(1, len(columns)))()
    kept = []
    for k, c in enumerate(columns):
        if c.kind == "text":
            blob, offsets, missing = _labels(c)
            kept += [blob, offsets, missing]
            given[k].text = ctypes.cast(ctypes.c_char_p(blob), ctypes.c_void_p).value
            given[k].offsets = _address(offsets)
            given[k].missing = _address(missing)
        else:
            numbers = _numbers(c)
            kept.append(numbers)
            given[k].numbers = _address(numbers)
    return given, kept


def _parts(lib: Any, w: Any, output: bytes) -> List[str]:
    """The names finish gives the files of a split writer."""
    names = []
    for k in range(1, lib.parts(w) + 1):
        name = ctypes.c_void_p()
        status = lib.part_name(output, k, ctypes.byref(name))
        if status:
            raise lib.error(status)
        try:
            names.append(os.fsdecode(ctypes.string_at(name)))
        finally:
            lib.free(name)
    return names


def _write(path: bytes, columns: List[Column], rows: int, formats: Optional[Mapping[Any, str]],
           code_page: Optional[str], names_row: bool, na: bool, sync: bool,
           split: bool = False) -> Optional[List[str]]:
    lib = library()
    shown = _formats(lib, columns, formats)
    options = lib.options(code_page, names_row, na, sync, split)
    w = ctypes.c_void_p()
    status = lib.open(path, ctypes.byref(options), ctypes.byref(w))
    if status:
        raise lib.error(status)
    try:
        capacity = lib.rows_left(w)
        if rows > capacity and not split:
            raise Error(TOO_MANY_ROWS, "%d rows, and a worksheet holds %d data rows%s: give "
                                       "split=True to write them as several files, as "
                                       "wk3export --split does, or write fewer" %
                        (rows, capacity, " below its names row" if names_row else ""))
        for c, fmt in zip(columns, shown):
            status = lib.add_column(w, c.name.encode("utf-8"), 1 if c.kind == "text" else 0,
                                    0, fmt.encode() if fmt else None)
            if status:
                e = lib.error(status)
                said = _unplaced(e.message, "column %s: " % c.name)
                raise Error(status, "column %r: %s" % (c.name, said), e.engine_status)
        if columns:  # else finish says that no column was declared
            given, kept = _column_values(columns)
            status = lib.put_rows(w, rows, given)
            if status:
                raise _refusal(lib, status, columns, 0)
            del kept
        parts = _parts(lib, w, path) if split else None
    except BaseException:
        lib.abandon(w)
        raise
    status = lib.finish(w)
    if status:
        raise lib.error(status)
    return parts


def _column_kind(c: Any) -> tuple:
    if isinstance(c, str):
        return c, None
    if isinstance(c, (tuple, list)) and len(c) == 2:
        return c[0], c[1]
    raise TypeError("a column is a name or a (name, kind) pair, not %r" % (c,))


def write_rows(path: PathLike, columns: Sequence[Any], rows: Iterable[Sequence[Any]],
               formats: Optional[Mapping[str, str]] = None, code_page: Optional[str] = None,
               names_row: bool = True, na: Union[str, bool] = "empty", sync: bool = True,
               bools: str = "number", big_integers: str = "refuse",
               split: bool = False) -> Optional[List[str]]:
    """Writes rows of plain Python values to a WK3 file.

    columns: names, or (name, kind) pairs with kind one of number, text, date,
    time, datetime. A name alone takes its kind from all of its present
    values, by the rule write(df) applies to object columns: numbers (int,
    float, Decimal, bool) number; datetime.date alone date; datetime.datetime
    (with or without dates) datetime; datetime.time and timedelta time; none
    present, or any other mix, text (each value as str() gives it). A declared
    kind takes only its own values: number int, float, Decimal and bool;
    date datetime.date; datetime datetime.datetime or datetime.date; time
    datetime.time or a timedelta within a day; text anything, as str().
    None is missing. Integers beyond 2**53 are refused, or with
    big_integers="text" make an inferred column text; bools="text" writes
    bools as True/False labels. A zone-aware datetime is written in UTC.
    formats: {name: display format word} (date, fixed.2, percent, ...).
    na: "empty" (missing numbers as empty cells) or "NA" (the worksheet's NA).
    split: as write's.
    """
    target, missing_as_na = _checked_arguments(path, bools, big_integers, na, split)
    column_kinds = [_column_kind(c) for c in columns]
    table = []
    for n, row in enumerate(rows):
        if isinstance(row, (str, bytes)) or not hasattr(row, "__iter__"):
            raise TypeError("rows[%d] is %r, not a sequence of values" % (n, row))
        row = list(row)
        if len(row) != len(column_kinds):
            raise Error(BAD_VALUE, "rows[%d] has %d values for %d columns" %
                        (n, len(row), len(column_kinds)))
        table.append(row)
    out = []
    for k, (name, kind) in enumerate(column_kinds):
        name = str(name)
        where = Where(name, None, "(%r, \"text\")" % name)
        source = [r[k] for r in table]
        if kind is None:
            kind, values = _kinds.column_of_values(source, where, bools, big_integers)
        elif kind not in KINDS:
            raise Error(BAD_ARGUMENT, "column %r: the kind %r is none of %s" %
                        (name, kind, ", ".join(KINDS)))
        else:
            values = _kinds.take_values(kind, source, where, explicit=True)
        out.append(Column(name, name, kind, values, where, source))
    return _write(target, out, len(table), formats, code_page, names_row, missing_as_na, sync,
                  split)


def write(df: Any, path: PathLike, *, index: Optional[bool] = None, index_label: Any = None,
          columns: Optional[Sequence[Any]] = None, header: Union[bool, Sequence[str]] = True,
          na: Union[str, bool] = "empty", formats: Optional[Mapping[Any, str]] = None,
          split: bool = False, code_page: Optional[str] = None, sync: bool = True,
          bools: str = "number", big_integers: str = "refuse",
          names_row: Optional[bool] = None) -> Optional[List[str]]:
    """Writes a pandas DataFrame (or a Series, as one column) to a WK3 file,
    with DataFrame.to_excel's argument names where the meaning is the same.

    index: the index is written as the first column(s) (named by its names,
    or "index", or "level_K" for an unnamed level, as reset_index names them;
    index_label to name them) when index=True, or by default (None) when it
    carries information: a MultiIndex, a named index, or one that is not
    0, 1, 2, ...; a default RangeIndex is left out. index=False leaves it out.
    columns: the columns to write, in order (all by default). header: False
    writes no names row, a list writes those names. A MultiIndex column label
    is written with its levels joined by "_" (empty levels left out).

    Each column takes a kind from its dtype: float and integer numbers (a
    nullable integer's NA missing), bool numbers 0/1 (bools="text":
    True/False), datetime64 datetimes (zone-aware ones converted to UTC, as
    wk3export does), timedelta64 times of day (within a day), a categorical
    the kind of its categories, string text. An object column is looked at as
    a whole: all numbers number, all datetime.date date, datetimes and
    Timestamps (with or without dates) datetime, all times or timedeltas time,
    any other mix text, each value as str() gives it. An integer beyond 2**53
    is refused (big_integers="text": its column is text), as is an infinite
    number. formats: {name: display format word} (fixed.2, percent, comma,
    dd/mm/yy, ...), refused for a name that is no column or a format that
    does not fit the column. na: "empty" (missing numbers as empty cells) or
    "NA" (the worksheet's NA). code_page: the labels' (CP850 by default).
    names_row: the older name of header=True/False.

    A worksheet holds 8191 rows below its names row; a longer frame is
    refused unless split=True, which writes it as wk3export --split does:
    NAME.WK3, NAME_2.WK3, NAME_3.WK3, ..., each with the columns and names
    row, all put in place together or none (the parts of an earlier, longer
    run at those names removed), and returns the list of their paths.
    """
    target, missing_as_na = _checked_arguments(path, bools, big_integers, na, split)
    if names_row is not None:
        if header is not True and bool(header is not False) != bool(names_row):
            raise ValueError("header and names_row say different things: give header alone")
        if not names_row:
            header = False
    from kvlwk3db.frames import table
    out, rows, with_names = table(df, index, index_label, columns, header, bools, big_integers)
    return _write(target, out, rows, formats, code_page, with_names, missing_as_na, sync, split)
