#!/usr/bin/env bash
# wk3export against the floor of moving its bytes: for each of two
# deterministic CSV files (a full worksheet of numbers, 8191 x 256; 32 text
# columns of 20 to 200 characters with 5% accented letters, 8191 rows), the
# median wall, user and system time and the peak memory of wk3export, and the
# median wall time of reading the input and writing a file of the output's
# size (cat INPUT >/dev/null; head -c SIZE /dev/zero >OUT), over RUNS runs of
# each, in turn. Needs GNU time (Debian package `time`).
# Usage: bench/wk3export_vs_floor.sh [BUILD_DIR [RUNS]]   (default build-bench, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-bench}
runs=${2:-5}
gnu_time=/usr/bin/time
[[ -x $gnu_time ]] || { echo "GNU time is needed (Debian package time)" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWK3_BENCH=ON -DWK3_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target wk3export kvlwk3db sample_csv >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-8s %9s %9s %9s %9s %9s %9s %9s\n' csv "input MB" "wall s" "user s" "sys s" "peak MiB" \
    "floor s" "ratio"
for kind in numeric text; do
    csv="$work/$kind.csv"
    "$build/bin/sample_csv" "$kind" "$csv"
    # The floor writes no more than the tool does; the tool does not force
    # its file to the disk either (--no-sync), so neither measures the disk.
    tool=("$build/bin/wk3export" -q --no-sync "$csv" "$work/$kind")
    "${tool[@]}"
    size=$(stat -c %s "$work/$kind.WK3")
    : >"$work/tool.times"
    : >"$work/tool.walls"
    : >"$work/floor.walls"
    # Wall times from the shell's clock to the microsecond (GNU time gives
    # hundredths), user and system time and peak memory from GNU time.
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$gnu_time" -f '%U %S %M' -a -o "$work/tool.times" "${tool[@]}"
        echo "$start $EPOCHREALTIME" >>"$work/tool.walls"
        start=$EPOCHREALTIME  # under GNU time as well, so that both pay for it
        "$gnu_time" -f '' -o /dev/null \
            sh -c 'cat "$1" >/dev/null; head -c "$2" /dev/zero >"$3"' floor "$csv" "$size" \
            "$work/floor.out"
        echo "$start $EPOCHREALTIME" >>"$work/floor.walls"
    done
    wall=$(awk '{print $2 - $1}' "$work/tool.walls" | median)
    user=$(awk '{print $1}' "$work/tool.times" | median)
    sys=$(awk '{print $2}' "$work/tool.times" | median)
    peak=$(awk '{print $3 / 1024}' "$work/tool.times" | median)
    floor=$(awk '{print $2 - $1}' "$work/floor.walls" | median)
    input=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {print b / 1e6}')
    ratio=$(awk -v a="$wall" -v b="$floor" 'BEGIN {print (b > 0) ? a / b : "inf"}')
    printf '%-8s %9.1f %9.3f %9.3f %9.3f %9.1f %9.3f %9.2f\n' "$kind" "$input" "$wall" "$user" \
        "$sys" "$peak" "$floor" "$ratio"
done
