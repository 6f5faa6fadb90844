"""WK3 worksheets from pandas DataFrames and plain Python rows, written by the
kvlwk3db engine through its C API (libkvlwk3write), and read back as cells."""

from kvlwk3db._library import Error, library_directories
from kvlwk3db.reading import read
from kvlwk3db.writing import write, write_rows

__all__ = ["Error", "library_directories", "read", "write", "write_rows"]
