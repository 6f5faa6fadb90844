"""WK3 worksheets from pandas DataFrames and plain Python rows, written by the
kvlwk3db engine through its C API (libkvlwk3write), and read back as typed
cells or a DataFrame."""

from kvlwk3db._library import Error, library_directories
from kvlwk3db._version import __version__
from kvlwk3db.reading import read, read_frame, read_text
from kvlwk3db.writing import write, write_rows

__all__ = ["Error", "__version__", "library_directories", "read", "read_frame", "read_text",
           "write", "write_rows"]
