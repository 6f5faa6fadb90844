"""Writing a worksheet: columns of a kind, then rows of values, through one
writer of the C API."""

from __future__ import annotations

import array
import ctypes
from typing import Any, Dict, Iterable, List, Mapping, Optional, Sequence, Union

from kvlwk3db import _kinds
from kvlwk3db._kinds import KINDS, Column, Where
from kvlwk3db._library import BAD_ARGUMENT, BAD_FORMAT, BAD_VALUE, TOO_MANY_ROWS, Error, library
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
            raise Error(status, "formats={%r: %r}: %s" % (key, word, _unplaced(e.message)))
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


def _unplaced(message: str) -> str:
    """A library message without the column number it starts with: the module
    names the column itself."""
    if message.startswith("column "):
        cut = message.find(": ")
        if cut != -1:
            return message[cut + 2:]
        cut = message.find(" ", len("column "))
        if cut != -1:
            return "the column" + message[cut:]
    return message


def _source(column: Column, row: int) -> Any:
    source = column.source
    return source.iloc[row] if hasattr(source, "iloc") else source[row]


def _value_error(lib: Any, status: int, column: Column, row: int) -> Error:
    """A put refused by the library, with the column, the row, the value and
    what to do."""
    e = lib.error(status)
    said = _unplaced(e.message)
    if status == BAD_VALUE and column.kind == "text" and " has no place in " in said:
        page = said.rsplit(" ", 1)[-1]
        if "//" not in page:
            said += ": give code_page=\"%s//TRANSLIT\" to replace what the code page lacks" % page
    elif status == BAD_VALUE and column.kind in ("date", "datetime"):
        said += ": leave those rows out, or write the column as text (%s)" % column.where.as_text
    refusal = column.where.refuse(row, _source(column, row), said, status)
    refusal.engine_status = e.engine_status
    return refusal


def _label(column: Column, row: int, value: Any) -> bytes:
    if isinstance(value, bytes):
        encoded = value
    else:
        try:
            encoded = value.encode("utf-8")
        except UnicodeEncodeError as e:
            raise column.where.refuse(row, value, "the text holds %r, which is no character: "
                                                  "replace it" % (e.object[e.start:e.end],))
    if b"\0" in encoded:
        raise column.where.refuse(row, value, "a label holds no NUL character: remove or "
                                              "replace it")
    return encoded


def _putter(lib: Any, column: Column):
    """The call that puts one present value of a column: (writer, row) -> status."""
    values = column.values
    if column.kind == "text":
        put = lib.put_text

        def text(w, r):
            b = _label(column, r, values[r])
            return put(w, b, len(b))
        return text
    if column.kind == "date":
        put = lib.put_date
        return lambda w, r: put(w, values[r].year, values[r].month, values[r].day)
    if column.kind == "time":
        put = lib.put_time
        return lambda w, r: put(w, values[r])
    put = lib.put_datetime
    return lambda w, r: put(w, values[r])


def _number_block(columns: List[Column], numbers: List[int], rows: int):
    """The values of the number columns, row after row, in one buffer of
    doubles (NaN missing), and its address."""
    try:
        import numpy
    except ImportError:
        numpy = None
    width = len(numbers)
    if numpy is not None and all(isinstance(columns[c].values, numpy.ndarray) for c in numbers):
        block = numpy.empty((rows, width))
        for j, c in enumerate(numbers):
            block[:, j] = columns[c].values
        return block, block.ctypes.data
    block = array.array("d", bytes(8 * rows * width))
    for j, c in enumerate(numbers):
        for r, v in enumerate(columns[c].values):
            block[r * width + j] = float("nan") if v is None else v
    return block, block.buffer_info()[0]


def _write(path: bytes, columns: List[Column], rows: int, formats: Optional[Mapping[Any, str]],
           code_page: Optional[str], names_row: bool, na: bool, sync: bool) -> None:
    lib = library()
    shown = _formats(lib, columns, formats)
    options = lib.options(code_page, names_row, na, sync)
    w = ctypes.c_void_p()
    status = lib.open(path, ctypes.byref(options), ctypes.byref(w))
    if status:
        raise lib.error(status)
    try:
        capacity = lib.rows_left(w)
        if rows > capacity:
            raise Error(TOO_MANY_ROWS, "%d rows, and a worksheet holds %d data rows%s: give "
                                       "split=True to write them as several files, as "
                                       "wk3export --split does, or write fewer" %
                        (rows, capacity, " below its names row" if names_row else ""))
        for c, fmt in zip(columns, shown):
            status = lib.add_column(w, c.name.encode("utf-8"), 1 if c.kind == "text" else 0,
                                    0, fmt.encode() if fmt else None)
            if status:
                e = lib.error(status)
                raise Error(status, "column %r: %s" % (c.name, _unplaced(e.message)),
                            e.engine_status)
        # Runs of number columns go in one call a row (one for all rows when
        # every column is one); other values one call each.
        numbers = [k for k, c in enumerate(columns) if c.kind == "number"]
        block, address = _number_block(columns, numbers, rows)
        put_numbers = lib.put_numbers
        if len(numbers) == len(columns):
            status = put_numbers(w, address, rows * len(numbers))
            if status:
                raise lib.error(status)
        else:
            steps = []  # (first number's place in a block row, count, column) or (putter, column)
            for k, c in enumerate(columns):
                if c.kind != "number":
                    steps.append((_putter(lib, c), c))
                elif steps and isinstance(steps[-1][0], int):
                    first, more, at = steps[-1]
                    steps[-1] = (first, more + 1, at)
                else:
                    steps.append((numbers.index(k), 1, c))
            missing = lib.put_missing
            row_bytes = 8 * len(numbers)
            for r in range(rows):
                for step in steps:
                    if len(step) == 3:
                        status = put_numbers(w, address + r * row_bytes + 8 * step[0], step[1])
                        column = step[2]
                    else:
                        column = step[1]
                        status = missing(w) if column.values[r] is None else step[0](w, r)
                    if status:
                        raise _value_error(lib, status, column, r)
        del block
    except BaseException:
        lib.abandon(w)
        raise
    status = lib.finish(w)
    if status:
        raise lib.error(status)


def _spec(c: Any) -> tuple:
    if isinstance(c, str):
        return c, None
    if isinstance(c, (tuple, list)) and len(c) == 2:
        return c[0], c[1]
    raise TypeError("a column is a name or a (name, kind) pair, not %r" % (c,))


def write_rows(path: PathLike, columns: Sequence[Any], rows: Iterable[Sequence[Any]],
               formats: Optional[Mapping[str, str]] = None, code_page: Optional[str] = None,
               names_row: bool = True, na: Union[str, bool] = "empty", sync: bool = True,
               bools: str = "number", big_integers: str = "refuse") -> None:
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
    """
    target = output_path(path)
    _kinds.check_bools(bools)
    _kinds.check_big_integers(big_integers)
    missing_as_na = _na(na)
    specs = [_spec(c) for c in columns]
    table = []
    for n, row in enumerate(rows):
        if isinstance(row, (str, bytes)) or not hasattr(row, "__iter__"):
            raise TypeError("rows[%d] is %r, not a sequence of values" % (n, row))
        row = list(row)
        if len(row) != len(specs):
            raise Error(BAD_VALUE, "rows[%d] has %d values for %d columns" %
                        (n, len(row), len(specs)))
        table.append(row)
    out = []
    for k, (name, kind) in enumerate(specs):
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
    _write(target, out, len(table), formats, code_page, names_row, missing_as_na, sync)


def write(df: Any, path: PathLike, *, index: Optional[bool] = None, index_label: Any = None,
          columns: Optional[Sequence[Any]] = None, header: Union[bool, Sequence[str]] = True,
          na: Union[str, bool] = "empty", formats: Optional[Mapping[Any, str]] = None,
          code_page: Optional[str] = None, sync: bool = True, bools: str = "number",
          big_integers: str = "refuse", names_row: Optional[bool] = None) -> None:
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
    """
    target = output_path(path)
    _kinds.check_bools(bools)
    _kinds.check_big_integers(big_integers)
    missing_as_na = _na(na)
    if names_row is not None:
        if header is not True and bool(header is not False) != bool(names_row):
            raise ValueError("header and names_row say different things: give header alone")
        if not names_row:
            header = False
    from kvlwk3db.frames import table
    out, rows, with_names = table(df, index, index_label, columns, header, bools, big_integers)
    _write(target, out, rows, formats, code_page, with_names, missing_as_na, sync)
