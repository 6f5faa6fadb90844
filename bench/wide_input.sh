#!/usr/bin/env bash
# wk3export over inputs wider than a worksheet, keeping some of the columns
# (--columns): for 256, 1024 and 4096 columns of numbers, 8191 rows each, the
# median wall time and peak memory of keeping the first 10 columns, the first
# 256 and 10 at the far end, over RUNS runs. Peak memory should not grow with
# the columns left out; time grows with the bytes read. Needs GNU time.
# Usage: bench/wide_input.sh [BUILD_DIR [RUNS]]   (default build-bench, 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}
need_gnu_time

build_release "$build" "$(nproc)" wk3export kvlwk3db sample_csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


printf '%8s %9s %-12s %9s %9s\n' columns "input MB" kept "wall s" "peak MiB"
for columns in 256 1024 4096; do
    csv="$work/wide$columns.csv"
    "$build/bin/sample_csv" wide "$columns" "$csv"
    input=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {print b / 1e6}')
    for kept in 1-10 1-256 "$((columns - 9))-"; do
        : >"$work/times"
        for ((i = 0; i < runs; i++)); do
            "$gnu_time" -f '%e %M' -a -o "$work/times" \
                "$build/bin/wk3export" -q --no-sync --columns "$kept" "$csv" "$work/out"
        done
        wall=$(awk '{print $1}' "$work/times" | median)
        peak=$(awk '{print $2 / 1024}' "$work/times" | median)
        printf '%8d %9.1f %-12s %9.2f %9.1f\n' "$columns" "$input" "$kept" "$wall" "$peak"
    done
done
