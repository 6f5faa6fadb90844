"""Writes a pickled DataFrame as a WK3 file, with kvlwk3db.write (module) or
with DataFrame.to_csv and wk3export on the CSV (csv), and prints the seconds
that took, the load of the frame left out.
Usage: python text_frame_write.py module|csv FRAME.pkl OUT.WK3 [WK3EXPORT]"""

import os
import subprocess
import sys
import time

import pandas as pd

mode, frame_file, out = sys.argv[1:4]
frame = pd.read_pickle(frame_file)
start = time.perf_counter()
if mode == "module":
    import kvlwk3db
    kvlwk3db.write(frame, out, sync=False)
else:
    csv = out + ".csv"
    frame.to_csv(csv, index=False)
    subprocess.run([sys.argv[4], "--quiet", "--no-sync", csv, out], check=True)
    os.remove(csv)
print("%s %.3f s" % (mode, time.perf_counter() - start))
