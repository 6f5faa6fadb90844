#!/usr/bin/env bash
# wk3export against the floor of moving its bytes, and its cost on small files.
#
# Large files: for each of two deterministic CSV files (a full worksheet of
# numbers, 8191 x 256; 32 text columns of 20 to 200 characters with 5%
# accented letters, 8191 rows), on all cores, on two (taskset -c 0,1) and on
# one (taskset -c 0), with the output replacing an existing file and with it
# made fresh (the old one removed before the run, outside the clock): the
# median wall, user and system time, CPU nanoseconds per cell and peak memory
# of wk3export, and the median wall time of the floor, reading the input and
# writing a file of the output's size (cat INPUT >/dev/null; head -c SIZE
# /dev/zero >OUT) on the same cores over the same kind of target, over RUNS
# runs of each, in turn, and the median of the ratios of each pair. The
# floor writes no more than the tool does; the tool does not force its file
# to the disk either (--no-sync). Replacing a file
# makes both wait on the old file's pages on some file systems (ext4 flushes a
# file truncated or renamed over), so the two targets are told apart.
#
# Small files: the median wall time of one conversion of a 3-row file, synced
# and not, against `wk3export --version`, and the time per file of 1,000
# conversions in a row, synced and not.
#
# Needs GNU time (Debian package `time`) and taskset (`util-linux`).
# Usage: bench/wk3export_vs_floor.sh [BUILD_DIR [RUNS]]   (default build-bench, 5;
# BUILD_JOBS, if set, bounds the jobs of the build)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}
need_gnu_time
command -v taskset >/dev/null || { echo "taskset is needed (Debian package util-linux)" >&2; exit 1; }

build_release "$build" "${BUILD_JOBS:-$(nproc)}" wk3export kvlwk3db sample_csv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool_bin="$build/bin/wk3export"


# Runs "$@" on the cores named (all, or a taskset list).
on_cores() {
    local cores=$1
    shift
    if [[ $cores == all ]]; then "$@"; else taskset -c "$cores" "$@"; fi
}

printf '%-8s %-5s %-9s %8s %8s %8s %8s %9s %8s %8s %7s\n' csv cores target "input MB" "wall s" \
    "user s" "sys s" "CPU ns/c" "peak MiB" "floor s" ratio
for kind in numeric text; do
    csv="$work/$kind.csv"
    "$build/bin/sample_csv" "$kind" "$csv"
    case $kind in
        numeric) cells=$((8191 * 256)) ;;
        text) cells=$((8191 * 32)) ;;
    esac
    out="$work/$kind"
    tool=("$tool_bin" -q --no-sync "$csv" "$out")
    "${tool[@]}"
    size=$(stat -c %s "$out.WK3")
    input=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {print b / 1e6}')
    for cores in all 0,1 0; do
        for target in replacing fresh; do
            : >"$work/tool.times"
            : >"$work/tool.walls"
            : >"$work/floor.walls"
            "${tool[@]}"
            cat "$csv" >/dev/null
            head -c "$size" /dev/zero >"$work/floor.out"
            # Wall times from the shell's clock to the microsecond (GNU time
            # gives hundredths), user and system time and peak memory from
            # GNU time; both commands run under it, so that both pay for it.
            for ((i = 0; i < runs; i++)); do
                [[ $target == fresh ]] && rm -f "$out.WK3"
                start=$EPOCHREALTIME
                on_cores "$cores" "$gnu_time" -f '%U %S %M' -a -o "$work/tool.times" "${tool[@]}"
                echo "$start $EPOCHREALTIME" >>"$work/tool.walls"
                [[ $target == fresh ]] && rm -f "$work/floor.out"
                start=$EPOCHREALTIME
                # shellcheck disable=SC2016 # the child shell expands its own arguments
                on_cores "$cores" "$gnu_time" -f '' -o /dev/null \
                    sh -c 'cat "$1" >/dev/null; head -c "$2" /dev/zero >"$3"' floor "$csv" \
                    "$size" "$work/floor.out"
                echo "$start $EPOCHREALTIME" >>"$work/floor.walls"
            done
            wall=$(awk '{print $2 - $1}' "$work/tool.walls" | median)
            user=$(awk '{print $1}' "$work/tool.times" | median)
            sys=$(awk '{print $2}' "$work/tool.times" | median)
            per_cell=$(awk -v c="$cells" '{print ($1 + $2) / c * 1e9}' "$work/tool.times" | median)
            peak=$(awk '{print $3 / 1024}' "$work/tool.times" | median)
            floor=$(awk '{print $2 - $1}' "$work/floor.walls" | median)
            # Each run over the floor run beside it, so that a change in the
            # machine's load between pairs moves both sides of a ratio.
            ratio=$(paste "$work/tool.walls" "$work/floor.walls" |
                awk '{f = $4 - $3; print (f > 0) ? ($2 - $1) / f : "inf"}' | median)
            printf '%-8s %-5s %-9s %8.1f %8.3f %8.3f %8.3f %9.1f %8.1f %8.3f %7.2f\n' "$kind" \
                "$cores" "$target" "$input" "$wall" "$user" "$sys" "$per_cell" "$peak" "$floor" \
                "$ratio"
        done
    done
    rm -f "$csv" "$out.WK3" "$work/floor.out"
done

# Small files: the cost of a run itself.
small="$work/small.csv"
printf 'n,name\n1,a\n2,b\n3,c\n' >"$small"
one_run() {  # median wall seconds of RUNS runs of "$@"
    : >"$work/small.walls"
    for ((i = 0; i < 4 * runs + 1; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null
        echo "$start $EPOCHREALTIME" >>"$work/small.walls"
    done
    awk '{print $2 - $1}' "$work/small.walls" | median
}
in_a_row() {  # wall seconds per run of 1,000 runs of "$@" in a row
    local start=$EPOCHREALTIME
    for ((i = 0; i < 1000; i++)); do "$@" >/dev/null; done
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print (b - a) / 1000}'
}
echo
printf '%-28s %12s %14s\n' "3-row file" "one run ms" "1000 runs ms/run"
for mode in no-sync synced; do
    flags=(-q)
    [[ $mode == no-sync ]] && flags+=(--no-sync)
    printf '%-28s %12.2f %14.2f\n' "wk3export ($mode)" \
        "$(one_run "$tool_bin" "${flags[@]}" "$small" "$work/small" | awk '{print $1 * 1000}')" \
        "$(in_a_row "$tool_bin" "${flags[@]}" "$small" "$work/small" | awk '{print $1 * 1000}')"
done
printf '%-28s %12.2f %14.2f\n' "wk3export --version" \
    "$(one_run "$tool_bin" --version | awk '{print $1 * 1000}')" \
    "$(in_a_row "$tool_bin" --version | awk '{print $1 * 1000}')"
