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
# Small files: a 3-row file of 4 columns (79 bytes, the shape of
# batch_jobs.sh's files), synced and not, against `wk3export --version`, run
# in turn: the medians of wall time, CPU time and minor page faults of one run
# and the median of the paired ratios of wall time to --version's; then the
# time per run of 1,000 conversions in a row, each replacing the same output
# and each into a fresh name; all on one core (taskset -c 0, or SMALL_CORE).
# With SMALL_ONLY=1 only the small files are run.
#
# CPU times are the child's rusage in microseconds (child_usage); the kernel
# counts the sum of user and system time from the scheduler's clock, not in
# 10 ms ticks (only its split between the two is apportioned by ticks).
#
# Needs taskset (`util-linux`).
# Usage: bench/wk3export_vs_floor.sh [BUILD_DIR [RUNS]]   (default build-bench, 5;
# BUILD_JOBS, if set, bounds the jobs of the build; SMALL_ONLY and SMALL_CORE
# as above)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}
command -v taskset >/dev/null || { echo "taskset is needed (Debian package util-linux)" >&2; exit 1; }

build_release "$build" "${BUILD_JOBS:-$(nproc)}" wk3export kvlwk3db sample_csv child_usage

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tool_bin="$build/bin/wk3export"
usage_bin="$build/bin/child_usage"


# Runs "$@" on the cores named (all, or a taskset list).
on_cores() {
    local cores=$1
    shift
    if [[ $cores == all ]]; then "$@"; else taskset -c "$cores" "$@"; fi
}

[[ ${SMALL_ONLY:-0} == 1 ]] ||
    printf '%-8s %-5s %-9s %8s %8s %8s %8s %9s %8s %8s %7s\n' csv cores target "input MB" \
        "wall s" "user s" "sys s" "CPU ns/c" "peak MiB" "floor s" ratio
large_kinds=(numeric text)
[[ ${SMALL_ONLY:-0} == 1 ]] && large_kinds=()
for kind in "${large_kinds[@]}"; do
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
            : >"$work/floor.times"
            "${tool[@]}"
            cat "$csv" >/dev/null
            head -c "$size" /dev/zero >"$work/floor.out"
            # Both commands run under child_usage, in turn, so that both pay
            # for it: wall time from a monotonic clock, CPU time and peak
            # memory from the child's rusage.
            for ((i = 0; i < runs; i++)); do
                [[ $target == fresh ]] && rm -f "$out.WK3"
                on_cores "$cores" "$usage_bin" "$work/tool.times" "${tool[@]}"
                [[ $target == fresh ]] && rm -f "$work/floor.out"
                # shellcheck disable=SC2016 # the child shell expands its own arguments
                on_cores "$cores" "$usage_bin" "$work/floor.times" \
                    sh -c 'cat "$1" >/dev/null; head -c "$2" /dev/zero >"$3"' floor "$csv" \
                    "$size" "$work/floor.out"
            done
            wall=$(awk '{print $1}' "$work/tool.times" | median)
            user=$(awk '{print $2}' "$work/tool.times" | median)
            sys=$(awk '{print $3}' "$work/tool.times" | median)
            per_cell=$(awk -v c="$cells" '{print ($2 + $3) / c * 1e9}' "$work/tool.times" | median)
            peak=$(awk '{print $4 / 1024}' "$work/tool.times" | median)
            floor=$(awk '{print $1}' "$work/floor.times" | median)
            # Each run over the floor run beside it, so that a change in the
            # machine's load between pairs moves both sides of a ratio.
            ratio=$(paste -d ' ' "$work/tool.times" "$work/floor.times" |
                awk '{print ($6 > 0) ? $1 / $6 : "inf"}' | median)
            printf '%-8s %-5s %-9s %8.1f %8.3f %8.3f %8.3f %9.1f %8.1f %8.3f %7.2f\n' "$kind" \
                "$cores" "$target" "$input" "$wall" "$user" "$sys" "$per_cell" "$peak" "$floor" \
                "$ratio"
        done
    done
    rm -f "$csv" "$out.WK3" "$work/floor.out"
done

# Small files: the cost of a run itself, on one core (the shell's children
# inherit it).
taskset -pc "${SMALL_CORE:-0}" $$ >/dev/null
small="$work/small.csv"
printf 'id,name,amount,day\n1,Ann 1,12.5,2024-01-31\n2,Bob,7,2024-02-29\n3,Cy,,2024-03-01\n' \
    >"$small"
version=("$tool_bin" --version)
# One run at a time, in turn with --version: prints the medians of wall ms,
# CPU ms and minor faults, and of the ratio of each run's wall time to the
# --version run beside it.
one_run() {
    : >"$work/small.times"
    : >"$work/version.times"
    for ((i = 0; i < 4 * runs + 1; i++)); do
        "$usage_bin" "$work/small.times" "$@" >/dev/null
        "$usage_bin" "$work/version.times" "${version[@]}" >/dev/null
    done
    printf '%s %s %s %s\n' \
        "$(awk '{print $1 * 1000}' "$work/small.times" | median)" \
        "$(awk '{print ($2 + $3) * 1000}' "$work/small.times" | median)" \
        "$(awk '{print $5}' "$work/small.times" | median)" \
        "$(paste -d ' ' "$work/small.times" "$work/version.times" | awk '{print $1 / $6}' | median)"
}
# Wall ms per run of 1,000 runs in a row of "$@" (the seconds of all); an argument NAME is
# replaced by the output's name: the same each time (replacing) or a new one
# each time (fresh; the files are removed after the clock stops).
in_a_row() {
    local target=$1
    shift
    rm -rf "$work/row"
    mkdir "$work/row"
    local start=$EPOCHREALTIME name
    for ((i = 0; i < 1000; i++)); do
        if [[ $target == fresh ]]; then name="$work/row/s$i"; else name="$work/row/s"; fi
        "${@/#NAME/$name}" >/dev/null
    done
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print (b - a)}'
    rm -rf "$work/row"
}
echo
printf '%-24s %8s %8s %7s %8s %10s %10s\n' "3-row file (79 bytes)" "wall ms" "CPU ms" faults \
    "/version" "1000 repl" "1000 fresh"
for mode in no-sync synced; do
    flags=(-q)
    [[ $mode == no-sync ]] && flags+=(--no-sync)
    read -r wall cpu faults ratio < <(one_run "$tool_bin" "${flags[@]}" "$small" "$work/small")
    printf '%-24s %8.2f %8.2f %7.0f %8.2f %10.2f %10.2f\n' "wk3export ($mode)" "$wall" "$cpu" \
        "$faults" "$ratio" "$(in_a_row replacing "$tool_bin" "${flags[@]}" "$small" NAME)" \
        "$(in_a_row fresh "$tool_bin" "${flags[@]}" "$small" NAME)"
done
: >"$work/version.times"
for ((i = 0; i < 4 * runs + 1; i++)); do "$usage_bin" "$work/version.times" "${version[@]}" >/dev/null; done
printf '%-24s %8.2f %8.2f %7.0f %8s %10.2f %10s\n' "wk3export --version" \
    "$(awk '{print $1 * 1000}' "$work/version.times" | median)" \
    "$(awk '{print ($2 + $3) * 1000}' "$work/version.times" | median)" \
    "$(awk '{print $5}' "$work/version.times" | median)" - \
    "$(in_a_row replacing "${version[@]}")" -
echo "(1000 repl, 1000 fresh: wall ms per run of 1,000 runs in a row, each replacing the same"
echo " output or each into a fresh name)"
