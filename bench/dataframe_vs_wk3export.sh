#!/usr/bin/env bash
# kvlwk3db.write of a DataFrame against wk3export on the same data as CSV: the
# full worksheet of numbers of wk3export_vs_floor.sh (8191 x 256), read into a
# DataFrame by pandas and pickled; farm-bench times the whole processes in
# turn (Python with pandas loading the pickle and writing; the tool reading
# the CSV and writing), both without sync, and the script prints the write's
# own seconds. Needs farm-bench, Debian's python3-pandas and python3-venv.
# Usage: bench/dataframe_vs_wk3export.sh [BUILD_DIR [RUNS]]   (default build-bench, 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}

build_release "$build" 6 wk3export kvlwk3db kvlwk3write sample_csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
install_python_module "$work"

"$build/bin/sample_csv" numeric "$work/numbers.csv"
"$work/venv/bin/python" -c "import pandas, sys; pandas.read_csv(sys.argv[1]).to_pickle(sys.argv[2])" \
    "$work/numbers.csv" "$work/numbers.pkl"

export KVLWK3DB_LIBRARY_DIR="$root/$build/lib"
farm-bench -n "$runs" --timeout 600 \
    --vs "$root/$build/bin/wk3export --quiet --no-sync $work/numbers.csv $work/tool.WK3" \
    -- sh -c "exec $work/venv/bin/python $root/bench/dataframe_write.py $work/numbers.pkl $work/api.WK3 >>$work/write.txt 2>&1"
echo "kvlwk3db.write alone, each run (the warm-up first):"
cat "$work/write.txt"
cmp "$work/api.WK3" "$work/tool.WK3" && echo "the two files are the same bytes"
