"""The module over the built libraries: every dtype written and read back cell
for cell, the same bytes as wk3export from a CSV of the same table, Gnumeric
reading the values, plain rows, and the errors."""

import csv
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pandas as pd

import kvlwk3db


def gnumeric_rows(wk3, directory):
    """The cells as Gnumeric's importer reads them, as CSV rows."""
    out = os.path.join(directory, "gnumeric.csv")
    # Under a fixed locale: Gnumeric writes numbers as the locale does.
    subprocess.run(["ssconvert", "-I", "Gnumeric_lotus:lotus", wk3, out], check=True,
                   capture_output=True, env={**os.environ, "LC_ALL": "C.UTF-8"})
    with open(out, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def every_dtype():
    return pd.DataFrame({
        "float": pd.Series([1.5, float("nan"), -2.25], dtype="float64"),
        "int": pd.Series([1, -2, 3], dtype="int64"),
        "small": pd.Series([7, 8, 9], dtype="uint8"),
        "nullable": pd.Series([1, None, 3], dtype="Int64"),
        "flag": pd.Series([True, False, True], dtype="bool"),
        "stamp": pd.to_datetime(["2024-01-02 03:04:05", None, "1999-12-31 23:59:59"]),
        "day": [datetime.date(2024, 2, 29), None, datetime.date(1900, 1, 1)],
        "span": pd.to_timedelta(["01:02:03", None, "00:00:00"]),
        "name": ["Ann", None, "Zoë"],
        "digits": ["007", "42", "x"],
        "kind": pd.Series(["x", "y", "x"], dtype="category"),
        "maybe": pd.Series([True, None, False], dtype="boolean"),
        "ratio": pd.Series([0.5, 2.0, None], dtype="float32"),
    })


class Module(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kvlwk3db-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_every_dtype_reads_back_cell_for_cell(self):
        kvlwk3db.write(every_dtype(), self.path("all.WK3"), sync=False)
        self.assertEqual(kvlwk3db.read_text(self.path("all.WK3")), [
            ["float", "int", "small", "nullable", "flag", "stamp", "day", "span", "name",
             "digits", "kind", "maybe", "ratio"],
            ["1.5", "1", "7", "1", "1", "2024-01-02 03:04:05", "2024-02-29", "01:02:03", "Ann",
             "007", "x", "1", "0.5"],
            ["", "-2", "8", "", "0", "", "", "", "", "42", "y", "", "2"],
            ["-2.25", "3", "9", "3", "1", "1999-12-31 23:59:59", "1900-01-01", "00:00:00", "Zoë",
             "x", "x", "0", ""],
        ])

    def test_missing_numbers_as_na_and_bools_as_text(self):
        df = pd.DataFrame({"n": pd.Series([None, 2], dtype="Int64"), "b": [True, False]})
        kvlwk3db.write(df, self.path("na.WK3"), na=True, bools="text", sync=False)
        self.assertEqual(kvlwk3db.read_text(self.path("na.WK3")),
                         [["n", "b"], ["#N/A", "True"], ["2", "False"]])

    def test_an_integer_beyond_2_53_is_refused_or_text(self):
        df = pd.DataFrame({"id": pd.Series([1, 2 ** 53 + 1], dtype="int64")})
        with self.assertRaises(kvlwk3db.Error) as caught:
            kvlwk3db.write(df, self.path("big.WK3"), sync=False)
        self.assertIn("9007199254740993", caught.exception.message)
        self.assertFalse(os.path.exists(self.path("big.WK3")))
        kvlwk3db.write(df, self.path("big.WK3"), big_integers="text", sync=False)
        self.assertEqual(kvlwk3db.read_text(self.path("big.WK3")),
                         [["id"], ["1"], ["9007199254740993"]])

    def test_same_bytes_as_the_tool_from_a_csv_of_it(self):
        df = pd.DataFrame({
            "id": [1, 2, 3],
            "price": [1.5, 20.0, 3.25],
            "city": ["Oslo", "Tromsø", "Bergen, West"],
            "born": [datetime.date(1990, 5, 17), datetime.date(2001, 12, 31),
                     datetime.date(1970, 1, 1)],
        })
        df.to_csv(self.path("table.csv"), index=False)
        subprocess.run([os.environ["WK3EXPORT"], "--quiet", "--no-sync", self.path("table.csv"),
                        self.path("tool.WK3")], check=True)
        kvlwk3db.write(df, self.path("api.WK3"), sync=False)
        with open(self.path("tool.WK3"), "rb") as tool, open(self.path("api.WK3"), "rb") as api:
            self.assertEqual(api.read(), tool.read())

    @unittest.skipUnless(shutil.which("ssconvert"), "ssconvert is not on PATH")
    def test_gnumeric_reads_the_values(self):
        df = pd.DataFrame({"n": [1.5, -3.0], "t": ["a", "Zoë"],
                           "d": [datetime.date(2024, 2, 29), datetime.date(1999, 1, 2)],
                           "s": pd.to_datetime(["2024-01-02 03:04:05", "2000-01-01 12:00:00"])})
        kvlwk3db.write(df, self.path("g.WK3"), sync=False)
        self.assertEqual(gnumeric_rows(self.path("g.WK3"), self.dir), [
            ["n", "t", "d", "s"],
            ["1.5", "a", "2024/02/29", "2024/01/02 03:04:05"],
            ["-3", "Zoë", "1999/01/02", "2000/01/01 12:00:00"],
        ])

    def test_plain_rows_take_the_kind_of_their_values(self):
        kvlwk3db.write_rows(self.path("rows.WK3"),
                            ["n", "t", ("code", "text"), "when", "at"],
                            [[1, "a", 5, datetime.date(2000, 1, 2),
                              datetime.datetime(2000, 1, 2, 3, 4, 5)],
                             [None, None, None, None, None],
                             [2.5, "b", 6, datetime.date(2000, 1, 3), None]],
                            sync=False)
        self.assertEqual(kvlwk3db.read_text(self.path("rows.WK3")), [
            ["n", "t", "code", "when", "at"],
            ["1", "a", "5", "2000-01-02", "2000-01-02 03:04:05"],
            ["", "", "", "", ""],
            ["2.5", "b", "6", "2000-01-03", ""],
        ])

    def test_errors_carry_the_status_and_the_words(self):
        cases = [
            (lambda: kvlwk3db.write_rows(self.path("e.WK3"), ["a", "A"], [[1, 2]]), 3,
             "appears twice"),
            (lambda: kvlwk3db.write_rows(self.path("e.WK3"), ["a"], [[1]] * 8192), 7,
             "8191 data rows"),
            (lambda: kvlwk3db.write_rows(self.path("e.WK3"), [("a", "number")], [["x"]]), 5,
             "takes a number, not text"),
            (lambda: kvlwk3db.write_rows(self.path("no/dir/e.WK3"), ["a"], [[1]]), 9,
             "cannot be opened (status 0x"),
            (lambda: kvlwk3db.read_text(self.path("missing.WK3")), 11, "missing.WK3"),
        ]
        for call, status, words in cases:
            with self.subTest(words=words):
                with self.assertRaises(kvlwk3db.Error) as caught:
                    call()
                self.assertEqual(caught.exception.status, status)
                self.assertIn(words, str(caught.exception))
                self.assertFalse(os.path.exists(self.path("e.WK3")))

    def test_without_the_variable_the_install_places_come_before_the_module(self):
        env = {k: v for k, v in os.environ.items() if k != "KVLWK3DB_LIBRARY_DIR"}
        run = subprocess.run(
            [sys.executable, "-c",
             "import json, kvlwk3db, os, sys\nprint(json.dumps([kvlwk3db.library_directories(),"
             " sys.prefix, os.path.dirname(kvlwk3db.__file__)]))"],
            env=env, capture_output=True, text=True, check=True)
        looked, prefix, module = json.loads(run.stdout)
        # First the prefix the module is installed under (the environment's).
        self.assertEqual(looked[0], os.path.join(prefix, "lib"))
        self.assertLess(looked.index("/usr/local/lib"), looked.index(module))
        self.assertEqual(looked[-1], module)

    def test_an_installed_tree_finds_its_own_libraries(self):
        tree = self.path("tree")
        for component in ("runtime", "python"):
            subprocess.run([os.environ["WK3_CMAKE"], "--install", os.environ["WK3_BUILD_DIR"],
                            "--prefix", tree, "--component", component], check=True,
                           capture_output=True)
        env = {k: v for k, v in os.environ.items() if k != "KVLWK3DB_LIBRARY_DIR"}
        env["PYTHONPATH"] = os.path.join(tree, "lib", "python3", "dist-packages")
        # -S: without the environment's packages, where the module is installed too.
        run = subprocess.run(
            [sys.executable, "-S", "-c",
             "import kvlwk3db, sys\nkvlwk3db.write_rows(sys.argv[1], ['n'], [[1.5]], sync=False)\n"
             "print(kvlwk3db.__file__, kvlwk3db.__version__, kvlwk3db.read(sys.argv[1]))",
             self.path("t.WK3")], env=env, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        where, version, cells = run.stdout.split(" ", 2)
        self.assertTrue(where.startswith(tree), where)
        self.assertEqual(version, kvlwk3db.__version__)
        self.assertEqual(cells.strip(), "[['n'], [1.5]]")

    def test_a_missing_library_says_where_it_looked(self):
        env = dict(os.environ, KVLWK3DB_LIBRARY_DIR=self.dir)
        run = subprocess.run(
            [sys.executable, "-c",
             "import kvlwk3db\ntry:\n kvlwk3db.write_rows('x', ['a'], [[1]])\n"
             "except kvlwk3db.Error as e:\n print(e.status, e)"],
            env=env, capture_output=True, text=True, check=True)
        self.assertIn("8 ", run.stdout)
        self.assertIn(self.dir, run.stdout)
        self.assertIn("KVLWK3DB_LIBRARY_DIR", run.stdout)


if __name__ == "__main__":
    unittest.main()
