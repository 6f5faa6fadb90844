"""A pandas column's kind and values, as the writer takes them."""

import datetime

import numpy as np
import pandas as pd
from pandas.api import types

from kvlwk3db._library import Error
from kvlwk3db.writing import BIGGEST_EXACT


def _all_dates(series):
    present = series.dropna()
    return len(present) > 0 and all(
        isinstance(v, datetime.date) and not isinstance(v, datetime.datetime) for v in present)


def column_values(series, name, bools, big_integers):
    """(kind, values) of one column: numbers as an array of doubles, NaN
    missing; other values as a list, None missing."""
    missing = series.isna().tolist()

    def with_missing(vals):
        return [None if m else v for v, m in zip(vals, missing)]

    if types.is_bool_dtype(series.dtype):
        if bools == "text":
            return "text", with_missing([str(bool(v)) for v in series.tolist()])
        if bools != "number":
            raise Error(1, "bools is number or text, not %r" % (bools,))
        return "number", series.to_numpy(dtype="float64", na_value=np.nan)
    if types.is_integer_dtype(series.dtype):
        present = series.dropna()
        if len(present) and (present.max() > BIGGEST_EXACT or present.min() < -BIGGEST_EXACT):
            big = present[(present > BIGGEST_EXACT) | (present < -BIGGEST_EXACT)].iloc[0]
            if big_integers != "text":
                raise Error(5, "column %s: the integer %d has no exact number in a worksheet "
                               "(beyond 2**53): give big_integers=\"text\" to write the column as "
                               "text" % (name, big))
            return "text", with_missing([str(v) for v in series.tolist()])
        return "number", series.to_numpy(dtype="float64", na_value=np.nan)
    if types.is_float_dtype(series.dtype):
        return "number", series.to_numpy(dtype="float64", na_value=np.nan)
    if types.is_datetime64_any_dtype(series.dtype):
        s = series
        if getattr(s.dt, "tz", None) is not None:
            s = s.dt.tz_localize(None)  # the wall-clock time: a worksheet has no zones
        seconds = (s - pd.Timestamp(1970, 1, 1)).dt.total_seconds()
        return "datetime", with_missing(seconds.tolist())
    if types.is_timedelta64_dtype(series.dtype):
        return "time", with_missing(series.dt.total_seconds().tolist())
    if series.dtype == object and _all_dates(series):
        return "date", with_missing(series.tolist())
    return "text", with_missing([str(v) for v in series.tolist()])
