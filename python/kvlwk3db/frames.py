"""A pandas DataFrame (or Series) as the columns the writer takes: the index
when it carries information, the columns' names, and each column's kind and
values by its dtype, and where the dtype does not settle it by the rule of
_kinds."""

from __future__ import annotations

from typing import Any, List, Optional, Sequence, Tuple

import numpy as np
import pandas as pd
from pandas.api import types

from kvlwk3db import _kinds
from kvlwk3db._kinds import BIGGEST_EXACT, Column, Where

# The levels of a MultiIndex column label are joined with it, empty levels
# left out: ("price", "mean") is written "price_mean", ("id", "") "id".
LEVEL_SEPARATOR = "_"


def _label_name(label: Any) -> str:
    if isinstance(label, tuple):
        return LEVEL_SEPARATOR.join(str(level) for level in label if str(level) != "")
    return str(label)


def _as_text_hint(key: Any) -> str:
    return "df[%r].astype(str)" % (key,)


def _carries_information(index: pd.Index) -> bool:
    """A MultiIndex, a named index, or one that is not 0, 1, 2, ...: what
    reset_index would keep as a column worth having."""
    if isinstance(index, pd.MultiIndex) or index.name is not None:
        return True
    return not index.equals(pd.RangeIndex(len(index)))


def _first(mask: np.ndarray) -> int:
    return int(np.argmax(mask))


def _numbers(series: pd.Series) -> np.ndarray:
    return series.to_numpy(dtype="float64", na_value=np.nan)


def _finite(values: np.ndarray, where: Where) -> np.ndarray:
    infinite = np.isinf(values)
    if infinite.any():
        r = _first(infinite)
        raise _kinds.infinity(where, r, float(values[r]))
    return values


def _with_missing(values: Sequence[Any], missing: np.ndarray) -> List[Any]:
    return [None if m else v for v, m in zip(values, missing)]


def _expanded(series: pd.Series) -> pd.Series:
    """A categorical as the values of its categories' own dtype."""
    codes = series.cat.codes.to_numpy()
    values = pd.array(series.cat.categories).take(codes, allow_fill=True)
    return pd.Series(values, index=series.index, name=series.name)


def column_values(series: pd.Series, where: Where, bools: str, big_integers: str,
                  missing: Optional[np.ndarray] = None) -> Tuple[str, Any]:
    """(kind, values) of one column by its dtype: bool numbers 0/1 (or
    labels), integers and floats numbers, datetime64 datetimes (a zone-aware
    one converted to UTC), timedelta64 times of day, a categorical by its
    categories' dtype, and object columns by the rule of _kinds."""
    dtype = series.dtype
    if isinstance(dtype, pd.CategoricalDtype):
        return column_values(_expanded(series), where, bools, big_integers)
    if missing is None:
        missing = series.isna().to_numpy()
    if types.is_bool_dtype(dtype):
        if bools == "text":
            return "text", [None if m else str(bool(v)) for v, m in zip(series.tolist(), missing)]
        return "number", _numbers(series)
    if types.is_integer_dtype(dtype):
        big = ((series > BIGGEST_EXACT) | (series < -BIGGEST_EXACT)).fillna(False).to_numpy(
            dtype=bool)
        if big.any():
            if big_integers != "text":
                r = _first(big)
                raise where.refuse(r, int(series.iloc[r]),
                                   "the integer has no exact number in a worksheet (beyond "
                                   "2**53): " + _kinds.big_integer_advice(False))
            return "text", _with_missing([str(v) for v in series.tolist()], missing)
        return "number", _numbers(series)
    if types.is_float_dtype(dtype):
        return "number", _finite(_numbers(series), where)
    if types.is_datetime64_any_dtype(dtype):
        if getattr(series.dt, "tz", None) is not None:
            series = series.dt.tz_convert("UTC").dt.tz_localize(None)
        seconds = (series - pd.Timestamp(1970, 1, 1)).dt.total_seconds()
        return "datetime", _with_missing(seconds.tolist(), missing)
    if types.is_timedelta64_dtype(dtype):
        seconds = series.dt.total_seconds().to_numpy()
        outside = ~missing & ~((seconds >= 0) & (seconds < _kinds.SECONDS_A_DAY))
        if outside.any():
            r = _first(outside)
            _kinds.time_seconds(float(seconds[r]), series.iloc[r], where, r)
        return "time", _with_missing(seconds.tolist(), missing)
    values = series.tolist()
    if types.is_object_dtype(dtype):
        return _kinds.column_of_values(values, where, bools, big_integers, missing.tolist())
    return "text", _kinds.labels(values, missing.tolist())


def _frame(df: Any) -> pd.DataFrame:
    if isinstance(df, pd.Series):
        return df.to_frame()
    if isinstance(df, pd.DataFrame):
        return df
    raise TypeError("write takes a pandas DataFrame or Series, not %s%s" % (
        type(df).__name__,
        ": give rows of values to write_rows" if isinstance(df, (list, tuple)) else ""))


def _index_names(index: pd.Index, index_label: Any) -> List[Any]:
    if index_label is not None:
        labels = [index_label] if isinstance(index_label, (str, int)) else list(index_label)
        if len(labels) != index.nlevels:
            raise ValueError("index_label names %d columns, and the index has %d levels" %
                             (len(labels), index.nlevels))
        return labels
    if index.nlevels == 1:
        return ["index" if index.name is None else index.name]
    return ["level_%d" % k if n is None else n for k, n in enumerate(index.names)]


def _column(series: pd.Series, name: str, key: Any, labels: pd.Index, bools: str,
            big_integers: str) -> Column:
    where = Where(name, labels, _as_text_hint(key))
    if types.is_object_dtype(series.dtype):
        values = series.tolist()
        if values and set(map(type, values)) == {str}:
            # Text throughout, nothing missing: what a text column most often is,
            # told at a fraction of what isna costs.
            column = Column(name, key, "text", values, where, series)
            column.missing = np.zeros(len(values), dtype=bool)
            return column
    missing = series.isna().to_numpy()
    kind, values = column_values(series, where, bools, big_integers, missing)
    column = Column(name, key, kind, values, where, series)
    column.missing = missing
    return column


def _listed(labels: Any) -> List[Any]:
    if isinstance(labels, (str, bytes)) or not hasattr(labels, "__iter__"):
        return [labels]
    return list(labels)


def _has(index: pd.Index, label: Any) -> bool:
    try:
        return label in index
    except TypeError:
        return False


def table(df: Any, index: Optional[bool], index_label: Any, columns: Optional[Sequence[Any]],
          header: Any, bools: str, big_integers: str) -> Tuple[List[Column], int, bool]:
    """The columns to write (the index's first), the number of rows, and
    whether the names row is written."""
    frame = _frame(df)
    if index is not None and not isinstance(index, bool):
        raise TypeError("index is True, False or None (written when it carries "
                        "information), not %r" % (index,))
    if columns is not None:
        columns = _listed(columns)
        absent = [c for c in columns if not _has(frame.columns, c)]
        if absent:
            raise ValueError("columns names %r, which is no column of the frame (its columns: "
                             "%s)" % (absent[0], ", ".join(repr(c) for c in frame.columns)))
        frame = frame.loc[:, list(columns)]
    labels = frame.index
    out: List[Column] = []
    if index is True or (index is None and _carries_information(frame.index)):
        for k, name in enumerate(_index_names(frame.index, index_label)):
            level = pd.Series(frame.index.get_level_values(k))
            out.append(_column(level, _label_name(name), name, labels, bools, big_integers))
    names = [_label_name(c) for c in frame.columns]
    names_row = header is not False
    if not isinstance(header, bool):
        if isinstance(header, (str, bytes)) or not hasattr(header, "__iter__"):
            raise TypeError("header is True, False or a list of names, not %r" % (header,))
        header = list(header)
        if len(header) != len(names):
            raise ValueError("header gives %d names for %d columns" % (len(header), len(names)))
        names = [str(h) for h in header]
    for k, key in enumerate(frame.columns):
        out.append(_column(frame.iloc[:, k], names[k], key, labels, bools, big_integers))
    return out, len(frame), names_row
