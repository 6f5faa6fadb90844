"""The one rule for what a column of Python values becomes, and how each value
is taken: write_rows and write(df) (for object and categorical columns, and
for every value a dtype does not settle) both go through here."""

from __future__ import annotations

import datetime
import decimal
import math
import numbers
from typing import Any, Callable, Iterable, List, Optional, Sequence

from kvlwk3db._library import BAD_VALUE, Error

BIGGEST_EXACT = 2 ** 53  # integers beyond it have no exact double
KINDS = ("number", "text", "date", "time", "datetime")
SECONDS_A_DAY = 86400
_EPOCH = datetime.datetime(1970, 1, 1)


class Where:
    """Names a column's cells in messages: the column by its name, a row by
    its position and, for a frame, its index label; `as_text` says how the
    caller makes this column text."""

    def __init__(self, column: Any, labels: Optional[Sequence[Any]], as_text: str):
        self.column = column
        self.labels = labels
        self.as_text = as_text

    def cell(self, row: int) -> str:
        if self.labels is None:
            return "column %r, rows[%d]" % (self.column, row)
        return "column %r, row %d by position (index label %r)" % (
            self.column, row, self.labels[row])

    def refuse(self, row: int, value: Any, what: str, status: int = BAD_VALUE) -> Error:
        return Error(status, "%s: %s: %s" % (self.cell(row), shown(value), what))


class Column:
    """One column to write: `name` as written, `key` the label the caller
    knows it by (formats may use either), `values` taken for its kind (a
    float64 array or list of floats, NaN missing, for number; a list, None
    missing, for the others), `source` the values as the caller gave them."""

    def __init__(self, name: str, key: Any, kind: str, values: Any, where: Where,
                 source: Sequence[Any]):
        self.name = name
        self.key = key
        self.kind = kind
        self.values = values
        self.where = where
        self.source = source
        self.missing: Any = None  # a numpy mask of the missing values, when known


def shown(value: Any) -> str:
    """A value as a message shows it: a long one cut."""
    if isinstance(value, (datetime.date, datetime.time, datetime.timedelta)):
        return str(value)
    text = repr(value)
    return text if len(text) <= 80 else text[:60] + "...(%d characters)" % len(text)


def is_missing(v: Any) -> bool:
    """None, NaN, pandas' NA and NaT, numpy's NaT."""
    if v is None:
        return True
    if type(v).__name__ == "NAType":
        return True
    if isinstance(v, (str, bytes)):
        return False
    try:
        return bool(v != v)
    except (TypeError, ValueError, ArithmeticError):
        return False


def _is_datetime64(v: Any) -> bool:
    return type(v).__name__ == "datetime64"


def _is_timedelta64(v: Any) -> bool:
    return type(v).__name__ == "timedelta64"


def value_class(v: Any) -> str:
    """What one present value is: bool, integer, number, date, datetime, time
    or text."""
    if isinstance(v, str):
        return "text"
    if isinstance(v, bool) or type(v).__name__ == "bool_":
        return "bool"
    if isinstance(v, numbers.Integral):
        return "integer"
    if isinstance(v, (numbers.Real, decimal.Decimal)):
        return "number"
    if isinstance(v, datetime.datetime) or _is_datetime64(v):
        return "datetime"
    if isinstance(v, datetime.date):
        return "date"
    if isinstance(v, (datetime.time, datetime.timedelta)) or _is_timedelta64(v):
        return "time"
    return "text"


def kind_of_values(values: Iterable[Any]) -> str:
    """The kind of a column from all its present values: numbers (bool, int,
    float, Decimal and numpy's) make number, or bool when all are bool; dates
    alone date; datetimes (pandas Timestamps among them), with or without
    dates, datetime; times and timedeltas time; no present value, text, or
    any other mix text, each value as str() gives it."""
    seen = set()
    for v in values:
        if is_missing(v):
            continue
        seen.add(value_class(v))
        if "text" in seen:
            return "text"
    if not seen:
        return "text"
    if seen == {"bool"}:
        return "bool"
    if seen <= {"bool", "integer", "number"}:
        return "number"
    if seen == {"date"}:
        return "date"
    if seen <= {"date", "datetime"}:
        return "datetime"
    if seen == {"time"}:
        return "time"
    return "text"


def big_integer_advice(explicit: bool) -> str:
    if explicit:
        return "declare the column (name, \"text\") to write it as text"
    return "give big_integers=\"text\" to write the column as text"


def _number(v: Any, where: Where, row: int, explicit: bool) -> float:
    c = value_class(v)
    if c == "integer":
        if abs(int(v)) > BIGGEST_EXACT:
            raise where.refuse(row, v, "the integer has no exact number in a worksheet (beyond "
                                       "2**53): " + big_integer_advice(explicit))
        return float(v)
    if c not in ("bool", "number"):
        raise where.refuse(row, v, "the column takes a number, not %s" % _class_word(c))
    f = float(v)
    if math.isinf(f):
        raise infinity(where, row, f)
    return f


def infinity(where: Where, row: int, value: float) -> Error:
    return where.refuse(row, value, "a worksheet holds no infinite number: replace it with a "
                                    "number, or with NaN or None to leave the cell missing")


def _class_word(c: str) -> str:
    return {"text": "text", "bool": "a bool", "integer": "an integer", "number": "a number",
            "date": "a date", "datetime": "a datetime", "time": "a time"}[c]


def utc_naive(v: datetime.datetime) -> datetime.datetime:
    """A moment as the worksheet keeps it: a zone-aware one converted to UTC, as
    wk3export converts a time with an offset; a naive one as it is."""
    if v.tzinfo is not None and v.utcoffset() is not None:
        return v.astimezone(datetime.timezone.utc).replace(tzinfo=None)
    return v.replace(tzinfo=None)


def _datetime_seconds(v: Any, where: Where, row: int) -> float:
    if _is_datetime64(v):
        v = v.astype("datetime64[us]").item()
    if isinstance(v, datetime.datetime):
        return (utc_naive(v) - _EPOCH).total_seconds()
    if isinstance(v, datetime.date):
        return (datetime.datetime(v.year, v.month, v.day) - _EPOCH).total_seconds()
    raise where.refuse(row, v, "the column takes a datetime (datetime.datetime, a pandas "
                               "Timestamp or a date), not %s" % _class_word(value_class(v)))


def _date(v: Any, where: Where, row: int) -> datetime.date:
    if isinstance(v, datetime.date) and not isinstance(v, datetime.datetime):
        return v
    c = value_class(v)
    if c == "datetime":
        raise where.refuse(row, v, "the column takes a date, not a datetime: give its .date(), "
                                   "or declare the column (name, \"datetime\")")
    raise where.refuse(row, v, "the column takes a date (datetime.date), not %s" % _class_word(c))


def time_seconds(seconds: float, v: Any, where: Where, row: int) -> float:
    """Seconds of the day, refused outside one day."""
    if not 0 <= seconds < SECONDS_A_DAY:
        raise where.refuse(row, v, "a time of day is from 00:00:00 to 23:59:59, and this is "
                                   "%s seconds: write a duration as a number (e.g. seconds "
                                   "from .total_seconds()) or add it to a datetime" %
                                   format(seconds, "g"))
    return seconds


def _time(v: Any, where: Where, row: int) -> float:
    if _is_timedelta64(v):
        v = v.astype("timedelta64[us]").item()
    if isinstance(v, datetime.timedelta):
        return time_seconds(v.total_seconds(), v, where, row)
    if isinstance(v, datetime.time):
        if v.utcoffset() is not None:
            raise where.refuse(row, v, "a time of day with a zone has no UTC time without its "
                                       "day: give it without tzinfo, or as a datetime")
        return v.hour * 3600 + v.minute * 60 + v.second + v.microsecond / 1e6
    raise where.refuse(row, v, "the column takes a time (datetime.time or a timedelta), "
                               "not %s" % _class_word(value_class(v)))


def text(v: Any) -> Any:
    """A value as a label: str as it is, bytes as UTF-8, bool as True/False,
    anything else as str() gives it."""
    if isinstance(v, (str, bytes)):
        return v
    return str(v)


def taker(kind: str, where: Where, explicit: bool = False) -> Callable[[Any, int], Any]:
    """The function that takes one present value of a column of `kind` (row
    given for messages) into what the writer puts: a float for number (and
    bool), seconds for time and datetime, a date, or a label."""
    if kind in ("number", "bool"):
        return lambda v, r: _number(v, where, r, explicit)
    if kind == "datetime":
        return lambda v, r: _datetime_seconds(v, where, r)
    if kind == "date":
        return lambda v, r: _date(v, where, r)
    if kind == "time":
        return lambda v, r: _time(v, where, r)
    return lambda v, r: text(v)


def labels(values: Sequence[Any], missing: Optional[Sequence[bool]] = None) -> List[Any]:
    """A text column's values, None for missing (`missing`, when known); the
    writer makes each a label as text() does."""
    if missing is None:
        missing = [is_missing(v) for v in values]
    if not any(missing):
        return list(values)
    return [None if m else v for v, m in zip(values, missing)]


def take_values(kind: str, values: Sequence[Any], where: Where,
                explicit: bool = False, missing: Optional[Sequence[bool]] = None) -> List[Any]:
    """Every value of a column taken for its kind, None for missing."""
    if kind == "text":
        return labels(values, missing)
    take = taker(kind, where, explicit)
    return [None if is_missing(v) else take(v, r) for r, v in enumerate(values)]


def check_bools(bools: str) -> None:
    if bools not in ("number", "text"):
        raise ValueError("bools is \"number\" or \"text\", not %r" % (bools,))


def check_big_integers(big_integers: str) -> None:
    if big_integers not in ("refuse", "text"):
        raise ValueError("big_integers is \"refuse\" or \"text\", not %r" % (big_integers,))


def column_of_values(values: Sequence[Any], where: Where, bools: str, big_integers: str,
                     missing: Optional[Sequence[bool]] = None):
    """(kind, values taken) of a column of Python values by the rule above:
    bools as numbers 0/1 or, with bools="text", labels True/False; integers
    beyond 2**53 refused or, with big_integers="text", the column text."""
    kind = kind_of_values(values)
    if kind == "bool":
        if bools == "text":
            return "text", [None if is_missing(v) else str(bool(v)) for v in values]
        kind = "number"
    if kind == "number" and big_integers == "text" and any(
            value_class(v) == "integer" and abs(int(v)) > BIGGEST_EXACT
            for v in values if not is_missing(v)):
        return "text", labels(values, missing)
    return kind, take_values(kind, values, where, missing=missing)
