"""Writing a worksheet: columns of a kind, then rows of values, through one
writer of the C API."""

import array
import ctypes
import datetime
import math

from kvlwk3db._library import Error, library

BIGGEST_EXACT = 2 ** 53  # integers beyond it have no exact double

KINDS = ("number", "text", "date", "time", "datetime")
# The display format a kind gets unless one is given.
DEFAULT_FORMATS = {"number": None, "text": None, "date": "date", "time": "time",
                   "datetime": "datetime"}
_EPOCH = datetime.datetime(1970, 1, 1)


def _missing(v):
    return v is None or (isinstance(v, float) and math.isnan(v)) or _is_pandas_missing(v)


def _is_pandas_missing(v):
    # pandas.NA and NaT, without importing pandas for plain rows.
    t = type(v).__name__
    return t in ("NAType", "NaTType")


def _seconds_of_day(v):
    if isinstance(v, datetime.timedelta):
        return v.total_seconds()
    if isinstance(v, datetime.time):
        return v.hour * 3600 + v.minute * 60 + v.second + v.microsecond / 1e6
    return float(v)


def _epoch_seconds(v):
    if isinstance(v, datetime.datetime):
        if v.tzinfo is not None:
            v = v.replace(tzinfo=None)  # the wall-clock time, as the worksheet has no zones
        return (v - _EPOCH).total_seconds()
    return float(v)


def _putter(lib, kind, name):
    """The call that puts one present value of a column of this kind."""
    if kind == "text":
        put = lib.put_text

        def text(w, v):
            b = v if isinstance(v, bytes) else str(v).encode("utf-8")
            return put(w, b, len(b))
        return text
    if kind == "date":
        put = lib.put_date
        return lambda w, v: put(w, v.year, v.month, v.day)
    if kind == "time":
        put = lib.put_time
        return lambda w, v: put(w, _seconds_of_day(v))
    put = lib.put_datetime
    return lambda w, v: put(w, _epoch_seconds(v))


def _as_number(v, name):
    if _missing(v):
        return math.nan
    if isinstance(v, (str, bytes)):
        raise Error(5, "column %s takes a number, not text: %r" % (name, v))
    return float(v)


def _number_block(columns, values, numbers, rows):
    """The values of the number columns, row after row, in one buffer of
    doubles (NaN missing), and its address."""
    try:
        import numpy
    except ImportError:
        numpy = None
    width = len(numbers)
    if numpy is not None and all(isinstance(values[c], numpy.ndarray) for c in numbers):
        block = numpy.empty((rows, width))
        for j, c in enumerate(numbers):
            block[:, j] = values[c]
        return block, block.ctypes.data
    block = array.array("d", bytes(8 * rows * width))
    for j, c in enumerate(numbers):
        name = columns[c][0]
        for r, v in enumerate(values[c]):
            block[r * width + j] = _as_number(v, name)
    return block, block.buffer_info()[0]


def _write(path, columns, values, rows, code_page, names_row, na, sync):
    """columns: (name, kind, format or None, text length or 0); values: per
    column its values, one per row, None (or NaN, NA, NaT) for missing."""
    lib = library()
    options = lib.options(code_page, names_row, na, sync)
    w = ctypes.c_void_p()
    status = lib.open(str(path).encode(), ctypes.byref(options), ctypes.byref(w))
    if status:
        raise lib.error(status)
    try:
        for name, kind, fmt, length in columns:
            if kind not in KINDS:
                raise Error(1, "column %s: the kind %r is none of %s" % (name, kind, ", ".join(KINDS)))
            status = lib.add_column(w, str(name).encode("utf-8"), 1 if kind == "text" else 0,
                                    length, fmt.encode() if fmt else None)
            if status:
                raise lib.error(status)
        # Runs of number columns go in one call a row (one for all rows when
        # every column is one); other values one call each.
        numbers = [c for c, spec in enumerate(columns) if spec[1] == "number"]
        block, address = _number_block(columns, values, numbers, rows)
        put_numbers = lib.put_numbers
        if len(numbers) == len(columns):
            status = put_numbers(w, address, rows * len(numbers))
            if status:
                raise lib.error(status)
        else:
            steps = []  # (first number's place in a block row, count) or (putter, values)
            for c, (name, kind, _, _) in enumerate(columns):
                if kind != "number":
                    steps.append((_putter(lib, kind, name), values[c]))
                elif steps and isinstance(steps[-1][0], int):
                    steps[-1] = (steps[-1][0], steps[-1][1] + 1)
                else:
                    steps.append((numbers.index(c), 1))
            missing = lib.put_missing
            row_bytes = 8 * len(numbers)
            for r in range(rows):
                for first, more in steps:
                    if isinstance(first, int):
                        status = put_numbers(w, address + r * row_bytes + 8 * first, more)
                    else:
                        v = more[r]
                        status = missing(w) if _missing(v) else first(w, v)
                    if status:
                        raise lib.error(status)
        del block
    except BaseException:
        lib.abandon(w)
        raise
    status = lib.finish(w)
    if status:
        raise lib.error(status)


def _kind_of_values(values):
    """The kind of a column of plain Python values: the one all present values share."""
    kinds = set()
    for v in values:
        if _missing(v):
            continue
        if isinstance(v, bool):
            kinds.add("number")
        elif isinstance(v, int):
            kinds.add("number" if abs(v) <= BIGGEST_EXACT else "text")
        elif isinstance(v, float):
            kinds.add("number")
        elif isinstance(v, datetime.datetime):
            kinds.add("datetime")
        elif isinstance(v, datetime.date):
            kinds.add("date")
        elif isinstance(v, (datetime.time, datetime.timedelta)):
            kinds.add("time")
        else:
            kinds.add("text")
    return kinds.pop() if len(kinds) == 1 else "text"


def write_rows(path, columns, rows, formats=None, code_page=None, names_row=True, na=False,
               sync=True):
    """Writes rows of plain Python values to a WK3 file.

    columns: names, or (name, kind) pairs with kind one of number, text, date,
    time, datetime. A name alone takes the kind all of its present values
    share (int and float: number; bool: number 0/1; datetime.datetime:
    datetime; datetime.date: date; datetime.time and timedelta: time; an
    integer beyond 2**53, mixed kinds or anything else: text). None is missing.
    formats: {name: display format word} (date, fixed.2, percent, ...).
    """
    rows = [list(r) for r in rows]
    formats = formats or {}
    specs = []
    for k, c in enumerate(columns):
        name, kind = (c, None) if isinstance(c, str) else c
        if kind is None:
            kind = _kind_of_values(r[k] for r in rows if k < len(r))
        specs.append((name, kind, formats.get(name, DEFAULT_FORMATS.get(kind)), 0))
    for n, row in enumerate(rows):
        if len(row) != len(specs):
            raise Error(5, "row %d has %d values for %d columns" % (n + 1, len(row), len(specs)))
    values = [[r[k] for r in rows] for k in range(len(specs))]
    _write(path, specs, values, len(rows), code_page, names_row, na, sync)


def write(df, path, formats=None, code_page=None, names_row=True, na=False, sync=True,
          bools="number", big_integers="refuse"):
    """Writes a pandas DataFrame to a WK3 file, a column per column, its index
    left out.

    float and integer columns become numbers (a nullable integer's NA is
    missing), bool numbers 0/1 (bools="text": True/False), datetime64
    datetimes, datetime.date objects dates, timedelta times of day, everything
    else text. An integer beyond 2**53 is refused (big_integers="text": its
    column is text). formats: {name: display format word}.
    """
    from kvlwk3db.frames import column_values
    specs = []
    values = []
    for name in df.columns:
        kind, vals = column_values(df[name], name, bools, big_integers)
        specs.append((str(name), kind, (formats or {}).get(name, DEFAULT_FORMATS[kind]), 0))
        values.append(vals)
    _write(path, specs, values, len(df), code_page, names_row, na, sync)
