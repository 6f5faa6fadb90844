"""Writes a pickled DataFrame with kvlwk3db.write and prints the seconds the
write took, the load of the frame left out.
Usage: python dataframe_write.py FRAME.pkl OUT.WK3"""

import sys
import time

import pandas as pd

import kvlwk3db

frame = pd.read_pickle(sys.argv[1])
start = time.perf_counter()
kvlwk3db.write(frame, sys.argv[2], sync=False)
print("write %.3f s" % (time.perf_counter() - start))
