"""DataFrames as to_excel's users write them: a table of frames (each dtype, the
index kinds, the column labels) read back by the module and by Gnumeric, the
refusals with their place and remedy, the paths, and the same bytes as
wk3export where both take the same table."""

import datetime
import decimal
import io
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
import pandas as pd

import kvlwk3db

D, DT, T = datetime.date, datetime.datetime, datetime.time


def shown(v):
    """A value as the module's text read (wk3dump --cells) shows it."""
    if v is None:
        return ""
    if isinstance(v, float):
        return repr(v)[:-2] if repr(v).endswith(".0") else repr(v)
    if isinstance(v, DT):
        return v.date().isoformat() if v.time() == T(0) else v.isoformat(sep=" ")
    return v if isinstance(v, str) else v.isoformat()


def read_back(v):
    """A value as the typed read gives it: a datetime at midnight as its day."""
    return v.date() if isinstance(v, DT) and v.time() == T(0) else v


def grid(rows):
    """Rows of text as a grid of cells has them: no empty cell at a row's end,
    no empty row at the end."""
    out = []
    for row in rows:
        row = list(row)
        while row and row[-1] == "":
            row.pop()
        out.append(row)
    while out and not out[-1]:
        out.pop()
    return out


def gnumeric_cells(wk3, directory):
    """The cells as Gnumeric reads them, in the text read's forms: its dates
    2024/02/29 as 2024-02-29, a time 1960/01/01 01:02:03 as 01:02:03."""
    out = os.path.join(directory, "gnumeric.csv")
    subprocess.run(["ssconvert", "-I", "Gnumeric_lotus:lotus", wk3, out], check=True,
                   capture_output=True)
    import csv
    with open(out, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    fixed = []
    for row in rows:
        cells = []
        for c in row:
            if c.startswith("1960/01/01 "):
                c = c[len("1960/01/01 "):]
            if len(c) >= 10 and c[4] == "/" and c[7] == "/":
                c = c[:4] + "-" + c[5:7] + "-" + c[8:]
            cells.append(c)
        fixed.append(cells)
    return fixed


def grouped():
    iris = pd.DataFrame({"Species": ["setosa", "setosa", "virginica"],
                         "width": [1.0, 2.0, 4.5]})
    return iris.groupby("Species").mean()


def two_levels():
    return pd.DataFrame({"v": [1.5, 2.5]},
                        index=pd.MultiIndex.from_tuples([("a", 1), ("b", 2)],
                                                        names=["key", None]))


oslo = pd.to_datetime(["2024-01-01 06:00", "2024-07-01 00:30"]).tz_localize("Europe/Oslo")

# (what, frame, write's arguments, the cells read back: names row first).
FRAMES = [
    ("a named index, as groupby gives", grouped(), {},
     [["Species", "width"], ["setosa", 1.5], ["virginica", 4.5]]),
    ("a default RangeIndex left out", pd.DataFrame({"n": [1, 2]}), {}, [["n"], [1.0], [2.0]]),
    ("a default RangeIndex asked for", pd.DataFrame({"n": [1, 2]}), {"index": True},
     [["index", "n"], [0.0, 1.0], [1.0, 2.0]]),
    ("an unnamed index of labels", pd.DataFrame({"n": [1, 2]}, index=["x", "y"]), {},
     [["index", "n"], ["x", 1.0], ["y", 2.0]]),
    ("an index that is no longer 0, 1, 2", pd.DataFrame({"n": [1, 2, 3]}).iloc[1:], {},
     [["index", "n"], [1.0, 2.0], [2.0, 3.0]]),
    ("an index left out", grouped(), {"index": False}, [["width"], [1.5], [4.5]]),
    ("an index named by index_label", grouped(), {"index_label": "kind"},
     [["kind", "width"], ["setosa", 1.5], ["virginica", 4.5]]),
    ("a MultiIndex, an unnamed level as reset_index names it", two_levels(), {},
     [["key", "level_1", "v"], ["a", 1.0, 1.5], ["b", 2.0, 2.5]]),
    ("MultiIndex columns joined, empty levels left out",
     pd.DataFrame([[1, 2]], columns=pd.MultiIndex.from_tuples([("price", "mean"), ("id", "")])),
     {}, [["price_mean", "id"], [1.0, 2.0]]),
    ("a named Series", pd.Series([1.5, None], name="s"), {}, [["s"], [1.5], [None]]),
    ("an unnamed Series, named 0 as to_frame names it", pd.Series(["a"]), {}, [["0"], ["a"]]),
    ("object numbers", pd.DataFrame({"o": pd.Series([1, 2.5, None, decimal.Decimal("4.25")],
                                                    dtype=object)}),
     {}, [["o"], [1.0], [2.5], [None], [4.25]]),
    ("object bools", pd.DataFrame({"b": pd.Series([True, None, False], dtype=object)}), {},
     [["b"], [1.0], [None], [0.0]]),
    ("object datetimes and Timestamps",
     pd.DataFrame({"at": [DT(2024, 1, 1, 6), None, pd.Timestamp("2024-01-02 03:04:05")]}), {},
     [["at"], [DT(2024, 1, 1, 6)], [None], [DT(2024, 1, 2, 3, 4, 5)]]),
    ("object dates with datetimes make datetimes",
     pd.DataFrame({"at": [D(2024, 1, 1), DT(2024, 1, 2, 12)]}), {},
     [["at"], [DT(2024, 1, 1)], [DT(2024, 1, 2, 12)]]),
    ("object dates", pd.DataFrame({"day": [D(2024, 2, 29), None]}), {},
     [["day"], [D(2024, 2, 29)], [None]]),
    ("object times", pd.DataFrame({"t": [T(1, 2, 3), datetime.timedelta(hours=23)]}), {},
     [["t"], [T(1, 2, 3)], [T(23, 0)]]),
    ("object mixed kinds, each as str()", pd.DataFrame({"m": [1, "a", D(2024, 1, 2)]}), {},
     [["m"], ["1"], ["a"], ["2024-01-02"]]),
    ("categorical numbers", pd.DataFrame({"c": pd.Categorical([1, 2, None, 1])}), {},
     [["c"], [1.0], [2.0], [None], [1.0]]),
    ("categorical datetimes",
     pd.DataFrame({"c": pd.Categorical(pd.to_datetime(["2024-01-02", None, "2024-01-02"]))}), {},
     [["c"], [DT(2024, 1, 2)], [None], [DT(2024, 1, 2)]]),
    ("categorical texts", pd.DataFrame({"c": pd.Categorical(["x", None, "y"])}), {},
     [["c"], ["x"], [None], ["y"]]),
    ("string dtype", pd.DataFrame({"s": pd.array(["Zoë", None], dtype="string")}), {},
     [["s"], ["Zoë"], [None]]),
    ("zone-aware datetimes in UTC, as wk3export converts offsets", pd.DataFrame({"t": oslo}), {},
     [["t"], [DT(2024, 1, 1, 5)], [DT(2024, 6, 30, 22, 30)]]),
    ("columns chosen, header renamed",
     pd.DataFrame({"a": [1], "b": ["x"], "c": [2.5]}), {"columns": ["c", "b"],
                                                        "header": ["C", "B"]},
     [["C", "B"], [2.5, "x"]]),
    ("texts: empty, bytes as UTF-8, missing", pd.DataFrame({"t": ["", b"caf\xc3\xa9", None, "x"],
                                                          "n": [1, 2, 3, 4]}), {},
     [["t", "n"], [None, 1.0], ["café", 2.0], [None, 3.0], ["x", 4.0]]),
    ("no rows", pd.DataFrame({"a": pd.Series([], dtype=object), "b": pd.Series([], dtype=float)}),
     {}, [["a", "b"]]),
    ("no names row", pd.DataFrame({"a": [1], "b": ["x"]}), {"header": False}, [[1.0, "x"]]),
    ("a format on a number column",
     pd.DataFrame({"a": [1.0], "b": ["x"]}).rename(columns={"b": "B2"}), {"formats": {"a": "fixed.2"}},
     [["a", "B2"], [1.0, "x"]]),
]


class Frames(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvlwk3db-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_each_frame_reads_back_as_written(self):
        for what, frame, arguments, cells in FRAMES:
            with self.subTest(what):
                kvlwk3db.write(frame, self.path("f.WK3"), sync=False, **arguments)
                expected = [[read_back(v) for v in row] for row in cells]
                while expected and all(v is None for v in expected[-1]):
                    expected.pop()  # a row without a cell is no row of the grid
                self.assertEqual(kvlwk3db.read(self.path("f.WK3")), expected)
                self.assertEqual(grid(kvlwk3db.read_text(self.path("f.WK3"))),
                                 grid([shown(v) for v in row] for row in cells))

    @unittest.skipUnless(shutil.which("ssconvert"), "ssconvert is not on PATH")
    def test_gnumeric_reads_each_frame_as_written(self):
        for what, frame, arguments, cells in FRAMES:
            with self.subTest(what):
                kvlwk3db.write(frame, self.path("f.WK3"), sync=False, **arguments)
                self.assertEqual(grid(gnumeric_cells(self.path("f.WK3"), self.dir)),
                                 grid([shown(v) for v in row] for row in cells))

    def test_paths_as_open_takes_them(self):
        df = pd.DataFrame({"n": [1]})
        kvlwk3db.write(df, pathlib.Path(self.path("p")), sync=False)
        kvlwk3db.write(df, os.fsencode(self.path("b")), sync=False)
        self.assertEqual(kvlwk3db.read(pathlib.Path(self.path("p.WK3"))), [["n"], [1.0]])
        self.assertEqual(kvlwk3db.read(os.fsencode(self.path("b.WK3"))), [["n"], [1.0]])

    def test_refusals_name_the_place_and_the_remedy_and_keep_the_old_file(self):
        df = pd.DataFrame({"n": [1]})
        day_5000 = pd.DataFrame({"d": pd.to_datetime(["2000-01-01"] * 5000 + ["1850-06-01"])},
                                index=pd.RangeIndex(10, 5011))
        w, rows = kvlwk3db.write, kvlwk3db.write_rows
        e = self.path("e.WK3")
        cases = [
            # (call, exception, status, words in the message)
            (lambda: w(df, io.BytesIO()), TypeError, None, ["file object", "BytesIO"]),
            (lambda: w(df, None), TypeError, None, ["os.PathLike", "NoneType"]),
            (lambda: w(df, 5), TypeError, None, ["os.PathLike", "int"]),
            (lambda: w(df, e + "\0junk"), ValueError, None, ["NUL"]),
            (lambda: kvlwk3db.read(e + "\0x"), ValueError, None, ["NUL"]),
            (lambda: w(df, self.path(".WK3")), kvlwk3db.Error, 3,
             ["has no name before its extension"]),
            (lambda: rows(self.path(".wk3"), ["n"], [[1]]), kvlwk3db.Error, 3,
             ["has no name before its extension"]),
            (lambda: w(pd.DataFrame(), e), kvlwk3db.Error, 2, ["no column was declared"]),
            (lambda: w([[1, 2]], e), TypeError, None, ["DataFrame or Series", "write_rows"]),
            (lambda: w(pd.DataFrame([[1, 2]], columns=["a", "a"]), e), kvlwk3db.Error, 3,
             ["column 'a'", "appears twice"]),
            (lambda: w(pd.DataFrame({"price": ["1", "€5"]}, index=["x", "y"]), e),
             kvlwk3db.Error, 5, ["column 'price'", "row 1", "'y'", "'€5'", "U+20AC",
                                 'give code_page="CP850//TRANSLIT"']),
            (lambda: w(day_5000, e), kvlwk3db.Error, 5,
             ["column 'd'", "row 5000", "index label 5010", "1850-06-01", "astype(str)"]),
            (lambda: w(pd.DataFrame({"span": pd.to_timedelta(["1:00:00", "25:00:00"])}), e),
             kvlwk3db.Error, 5, ["column 'span'", "row 1", "90000 seconds", "total_seconds"]),
            (lambda: w(pd.DataFrame({"span": pd.to_timedelta(["-1:00:00"])}), e),
             kvlwk3db.Error, 5, ["row 0", "-3600 seconds"]),
            (lambda: rows(e, [("t", "time")], [[datetime.timedelta(days=2)]]), kvlwk3db.Error,
             5, ["column 't', rows[0]", "172800 seconds"]),
            (lambda: w(pd.DataFrame({"x": [1.0, -np.inf]}, index=["a", "b"]), e),
             kvlwk3db.Error, 5, ["column 'x'", "row 1", "'b'", "-inf", "NaN or None"]),
            (lambda: w(pd.DataFrame({"x": pd.Series([np.inf], dtype=object)}), e),
             kvlwk3db.Error, 5, ["column 'x'", "inf"]),
            (lambda: rows(e, ["x"], [[float("inf")]]), kvlwk3db.Error, 5, ["rows[0]", "inf"]),
            (lambda: w(pd.DataFrame({"t": ["x", "a\0b"]}), e), kvlwk3db.Error, 5,
             ["column 't', row 1", "NUL"]),
            (lambda: w(pd.DataFrame({"t": ["x", "a\udcffb"]}), e), kvlwk3db.Error, 5,
             ["column 't', row 1", "no character"]),
            (lambda: rows(e, ["t"], [["x"], ["\0"]]), kvlwk3db.Error, 5, ["rows[1]", "NUL"]),
            (lambda: w(pd.DataFrame({"t": ["x", "y" * 5000]}), e), kvlwk3db.Error, 5,
             ["column 't', row 1", "'yyyy", "(5002 characters)", "5000 bytes",
              "more than the 2032 a label holds: shorten it"]),
            (lambda: rows(e, [("at", "datetime")], [["2024"]]), kvlwk3db.Error, 5,
             ["column 'at', rows[0]", "'2024'", "takes a datetime"]),
            (lambda: rows(e, [("d", "date")], [[DT(2024, 1, 2, 3)]]), kvlwk3db.Error, 5,
             ["takes a date, not a datetime"]),
            (lambda: rows(e, [("t", "time")], [[5]]), kvlwk3db.Error, 5, ["takes a time"]),
            (lambda: rows(e, [("n", "number")], [[2 ** 60 + 1]]), kvlwk3db.Error, 5,
             ["1152921504606846977", "2**53", "(name, \"text\")"]),
            (lambda: rows(e, ["n"], [[1], [2 ** 60 + 1]]), kvlwk3db.Error, 5,
             ["rows[1]", "big_integers=\"text\""]),
            (lambda: w(pd.DataFrame({"n": pd.Series([1, 2 ** 60 + 1], dtype=object)}), e),
             kvlwk3db.Error, 5, ["row 1", "big_integers=\"text\""]),
            (lambda: w(df, e, formats={"amout": "fixed.2"}), kvlwk3db.Error, 4,
             ["formats={'amout': 'fixed.2'}", "no column is named 'amout'", "'n'"]),
            (lambda: w(pd.DataFrame({"name": ["x"]}), e, formats={"name": "fixed.2"}),
             kvlwk3db.Error, 4, ["the column is text", "leave it out"]),
            (lambda: w(df, e, formats={"n": "date"}), kvlwk3db.Error, 4,
             ["the column holds numbers, give it a number format"]),
            (lambda: w(pd.DataFrame({"d": [D(2024, 1, 1)]}), e, formats={"d": "fixed.2"}),
             kvlwk3db.Error, 4, ["the column holds dates, give it a date format"]),
            (lambda: w(df, e, formats={"n": "fixd.2"}), kvlwk3db.Error, 4,
             ["no display format is named fixd.2"]),
            (lambda: w(pd.DataFrame({"n": range(8192)}), e), kvlwk3db.Error, 7,
             ["8192 rows", "8191 data rows", "split=True"]),
            (lambda: w(df, e, index="yes"), TypeError, None, ["index is True, False or None"]),
            (lambda: w(df, e, na="maybe"), ValueError, None, ["na is \"empty\""]),
            (lambda: w(df, e, bools="yes"), ValueError, None, ["bools"]),
            (lambda: w(df, e, header=["a", "b"]), ValueError, None, ["2 names for 1 columns"]),
            (lambda: w(df, e, columns=["zz"]), ValueError, None, ["'zz'", "no column"]),
            (lambda: w(df, e, formats=["n"]), TypeError, None, ["formats maps"]),
            (lambda: rows(e, [5], [[1]]), TypeError, None, ["a name or a (name, kind) pair"]),
            (lambda: rows(e, ["a"], [1]), TypeError, None, ["rows[0]"]),
        ]
        with open(e, "wb") as f:
            f.write(b"the old file")
        for call, exception, status, words in cases:
            with self.subTest(words=words):
                with self.assertRaises(exception) as caught:
                    call()
                if status is not None:
                    self.assertEqual(caught.exception.status, status)
                for word in words:
                    self.assertIn(word, str(caught.exception))
                with open(e, "rb") as f:
                    self.assertEqual(f.read(), b"the old file")
                self.assertEqual(sorted(os.listdir(self.dir)), ["e.WK3"])

    def test_split_as_the_tool_splits_all_or_none(self):
        n = 2 * 8191 + 5
        df = pd.DataFrame({"id": range(n), "name": ["r%d" % k for k in range(n)]})
        long = [self.path(name) for name in ("long.WK3", "long_2.WK3", "long_3.WK3")]
        self.assertEqual(kvlwk3db.write(df, self.path("long"), split=True, sync=False), long)
        os.mkdir(self.path("tool"))
        df.to_csv(self.path("long.csv"), index=False)
        subprocess.run([os.environ["WK3EXPORT"], "--quiet", "--no-sync", "--split",
                        self.path("long.csv"), self.path("tool/long")], check=True)
        for part in long:
            with self.subTest(part), open(part, "rb") as api, \
                    open(os.path.join(self.path("tool"), os.path.basename(part)), "rb") as tool:
                self.assertEqual(api.read(), tool.read())
        self.assertEqual(kvlwk3db.read(long[2])[-1], [16386.0, "r16386"])

        before = {p: pathlib.Path(p).read_bytes() for p in long}
        bad = df.assign(name=df["name"].where(df.index != n - 1, "€"))
        with self.assertRaises(kvlwk3db.Error) as caught:
            kvlwk3db.write(bad, self.path("long"), split=True, sync=False)
        self.assertIn("row %d by position" % (n - 1), str(caught.exception))
        self.assertEqual({p: pathlib.Path(p).read_bytes() for p in long}, before)

        self.assertEqual(kvlwk3db.write_rows(self.path("long"), ["id"], [[1]], split=True,
                                             sync=False), long[:1])
        self.assertEqual(sorted(f for f in os.listdir(self.dir) if f.endswith(".WK3")),
                         ["long.WK3"])
        self.assertEqual(kvlwk3db.read(long[0]), [["id"], [1.0]])

    def tool_bytes(self, csv_text, *options):
        with open(self.path("t.csv"), "w", encoding="utf-8", newline="") as f:
            f.write(csv_text)
        subprocess.run([os.environ["WK3EXPORT"], "--quiet", "--no-sync", *options,
                        self.path("t.csv"), self.path("tool.WK3")], check=True)
        with open(self.path("tool.WK3"), "rb") as f:
            return f.read()

    def test_same_bytes_as_the_tool(self):
        cases = [
            ("a named index as the first column", grouped(),
             "Species,width\nsetosa,1.5\nvirginica,4.5\n"),
            ("object numbers", pd.DataFrame({"o": pd.Series([1, 2.5, None], dtype=object),
                                             "k": ["a", "b", "c"]}),
             "o,k\n1,a\n2.5,b\n,c\n"),
            ("zone-aware datetimes, converted to UTC by both", pd.DataFrame({"t": oslo}),
             "t\n2024-01-01T06:00:00+01:00\n2024-07-01T00:30:00+02:00\n"),
        ]
        for what, frame, csv_text in cases:
            with self.subTest(what):
                kvlwk3db.write(frame, self.path("api.WK3"), sync=False)
                with open(self.path("api.WK3"), "rb") as f:
                    self.assertEqual(f.read(), self.tool_bytes(csv_text))


class Reading(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvlwk3db-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.file = os.path.join(self.dir, "r.WK3")

    def test_typed_cells(self):
        kvlwk3db.write_rows(self.file, ["n", "t", "d", "at", "time"],
                            [[0.246, "Zoë", D(2024, 2, 29), DT(2024, 1, 2, 3, 4, 5, 500000),
                              T(23, 59, 59)],
                             [None, None, None, None, None],
                             [-1e300, "", D(1900, 1, 1), DT(2099, 12, 31, 23, 59), T(0)]],
                            na="NA", sync=False)
        got = kvlwk3db.read(self.file)
        self.assertEqual(got, [
            ["n", "t", "d", "at", "time"],
            [0.246, "Zoë", D(2024, 2, 29), DT(2024, 1, 2, 3, 4, 5, 500000), T(23, 59, 59)],
            [None, None, None, None, None],
            [-1e300, None, D(1900, 1, 1), DT(2099, 12, 31, 23, 59), T(0)],
        ])
        self.assertEqual([type(v) for v in got[1]], [float, str, D, DT, T])

    def test_zone_aware_rows_in_utc_and_raw_labels_kept(self):
        oslo_time = datetime.timezone(datetime.timedelta(hours=1))
        kvlwk3db.write_rows(self.file, ["at", "t"],
                            [[DT(2024, 1, 1, 0, 30, tzinfo=oslo_time), "Zoë"]], sync=False)
        self.assertEqual(kvlwk3db.read(self.file)[1][0], DT(2023, 12, 31, 23, 30))
        raw = "Zo\x89".encode("latin-1").decode("utf-8", "surrogateescape")  # CP850's ë
        self.assertEqual(kvlwk3db.read(self.file, code_page="none")[1][1], raw)
        self.assertEqual(kvlwk3db.read_text(self.file, code_page="none")[1][1], raw)

    def test_a_frame_as_read_excel_gives_it(self):
        df = pd.DataFrame({
            "i": [1, 2, 3],
            "f": [1.5, None, 2.0],
            "s": ["a", None, "c"],
            "d": pd.to_datetime(["2024-01-02", None, "2024-01-03 12:00"]),
            "t": pd.to_timedelta(["01:00:00", "02:30:00", None]),
            "e": [None, None, None],
        })
        kvlwk3db.write(df, self.file, sync=False)
        expected = pd.DataFrame({
            "i": np.array([1, 2, 3], dtype="int64"),
            "f": [1.5, np.nan, 2.0],
            "s": pd.Series(["a", np.nan, "c"], dtype=object),
            "d": pd.to_datetime(["2024-01-02", None, "2024-01-03 12:00"]),
            "t": pd.Series([T(1), T(2, 30), np.nan], dtype=object),
            "e": [np.nan, np.nan, np.nan],
        })
        pd.testing.assert_frame_equal(kvlwk3db.read_frame(self.file), expected)
        kvlwk3db.write(df[["i", "s"]], self.file, header=False, sync=False)
        pd.testing.assert_frame_equal(
            kvlwk3db.read_frame(self.file, header=None),
            pd.DataFrame({0: np.array([1, 2, 3]), 1: pd.Series(["a", np.nan, "c"], dtype=object)}))

    def test_unreadable_and_bad_arguments(self):
        with open(self.file, "wb") as f:
            f.write(b"not a worksheet")
        for call, exception in [(lambda: kvlwk3db.read(self.file), kvlwk3db.Error),
                                (lambda: kvlwk3db.read_frame(self.file), kvlwk3db.Error),
                                (lambda: kvlwk3db.read(io.BytesIO()), TypeError),
                                (lambda: kvlwk3db.read_frame(self.file, header="x"), TypeError)]:
            with self.assertRaises(exception):
                call()

    def test_the_version_is_the_projects(self):
        import importlib.metadata
        import re
        cmakelists = os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")
        with open(cmakelists, encoding="utf-8") as f:
            release = re.search(r"^project\(kvlwk3db VERSION ([0-9.]+)", f.read(), re.M).group(1)
        self.assertEqual(kvlwk3db.__version__, release)
        self.assertEqual(importlib.metadata.version("kvlwk3db"), release)
        from kvlwk3db import _library, _version
        self.assertEqual(_library.library().version().decode(), release)
        self.assertEqual(_version._BUILT, release)  # the installed copy carries it
        self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(kvlwk3db.__file__),
                                                    "py.typed")))


if __name__ == "__main__":
    unittest.main()
