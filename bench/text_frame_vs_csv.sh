#!/usr/bin/env bash
# kvlwk3db.write of a frame of text against what a user without the module
# does: DataFrame.to_csv and wk3export on the CSV. The frame is the tool's
# text sheet (sample_csv text: 8191 rows of 32 columns of 20 to 200
# characters, some accented), read by pandas and pickled; farm-bench times the
# two whole processes in turn (each loads the pickle; one writes with the
# module, the other writes the CSV and runs the tool on it), both without
# sync, and the script prints each one's own seconds, the pickle's load left
# out. Needs farm-bench, Debian's python3-pandas and python3-venv.
# Usage: bench/text_frame_vs_csv.sh [BUILD_DIR [RUNS]]   (default build-bench, 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}

build_release "$build" 4 wk3export kvlwk3db kvlwk3write sample_csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
install_python_module "$work"

"$build/bin/sample_csv" text "$work/text.csv"
"$work/venv/bin/python" -c "import pandas, sys; pandas.read_csv(sys.argv[1], dtype=str, keep_default_na=False).to_pickle(sys.argv[2])" \
    "$work/text.csv" "$work/text.pkl"

export KVLWK3DB_LIBRARY_DIR="$root/$build/lib"
py="$work/venv/bin/python $root/bench/text_frame_write.py"
farm-bench -n "$runs" --timeout 600 \
    --vs "sh -c 'exec $py csv $work/text.pkl $work/tool.WK3 $root/$build/bin/wk3export >>$work/csv.txt 2>&1'" \
    -- sh -c "exec $py module $work/text.pkl $work/api.WK3 >>$work/module.txt 2>&1"
echo "kvlwk3db.write alone, each run (the warm-up first):"
cat "$work/module.txt"
echo "to_csv and wk3export alone, each run (the warm-up first):"
cat "$work/csv.txt"
cmp "$work/api.WK3" "$work/tool.WK3" && echo "the two files are the same bytes"
