#!/usr/bin/env bash
# What --split costs a cell against one worksheet's: a CSV file of 100,000
# rows of 32 numeric columns (its cells more than the 20 MiB spool keeps)
# written with --split into 13 parts, and its first 8,191 rows written as one
# worksheet, run RUNS times each, in turn, on one core (taskset -c 0; CORE,
# a taskset list, names others): the median CPU nanoseconds per cell of each and the median of the
# ratio of each pair (--split over the sheet beside it). CPU time is the
# child's rusage (child_usage), the output not forced to the disk.
# Needs taskset (`util-linux`).
# Usage: bench/split_cells.sh [BUILD_DIR [RUNS]]   (default build-bench, 7;
# BUILD_JOBS, if set, bounds the jobs of the build)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-7}
command -v taskset >/dev/null || { echo "taskset is needed (Debian package util-linux)" >&2; exit 1; }

build_release "$build" "${BUILD_JOBS:-$(nproc)}" wk3export kvlwk3db child_usage

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
columns=32
rows=100000
sheet_rows=8191
# Deterministic numbers of the shape the numeric benchmark files hold.
awk -v rows="$rows" -v cols="$columns" 'BEGIN {
    for (c = 1; c <= cols; c++) printf "%sX%d", (c > 1 ? "," : ""), c
    printf "\n"
    s = 12345
    for (r = 0; r < rows; r++) {
        for (c = 1; c <= cols; c++) {
            s = (s * 1103515245 + 12345) % 2147483648
            printf "%s%d.%03d", (c > 1 ? "," : ""), s % 200000 - 100000, int(s / 200000) % 1000
        }
        printf "\n"
    }
}' >"$work/split.csv"
head -n $((sheet_rows + 1)) "$work/split.csv" >"$work/sheet.csv"

split=("$build/bin/wk3export" -q --no-sync --split "$work/split.csv" "$work/out/split")
sheet=("$build/bin/wk3export" -q --no-sync "$work/sheet.csv" "$work/out/sheet")
mkdir "$work/out"
"${split[@]}"
"${sheet[@]}"
taskset -pc "${CORE:-0}" $$ >/dev/null
: >"$work/split.times"
: >"$work/sheet.times"
for ((i = 0; i < runs; i++)); do
    "$build/bin/child_usage" "$work/split.times" "${split[@]}"
    "$build/bin/child_usage" "$work/sheet.times" "${sheet[@]}"
done
per_cell() { awk -v c="$1" '{print ($2 + $3) / c * 1e9}' "$2" | median; }
printf '%-20s %9s %10s\n' run cells "CPU ns/c"
printf '%-20s %9d %10.1f\n' "--split, $rows rows" $((rows * columns)) \
    "$(per_cell $((rows * columns)) "$work/split.times")"
printf '%-20s %9d %10.1f\n' "one sheet, $sheet_rows" $((sheet_rows * columns)) \
    "$(per_cell $((sheet_rows * columns)) "$work/sheet.times")"
printf '%-20s %20.2f\n' "ratio (paired)" "$(paste -d ' ' "$work/split.times" "$work/sheet.times" |
    awk -v a=$((rows * columns)) -v b=$((sheet_rows * columns)) \
        '{print (($2 + $3) / a) / (($7 + $8) / b)}' | median)"
