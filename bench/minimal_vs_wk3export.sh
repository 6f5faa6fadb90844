#!/usr/bin/env bash
# wk3export against the least converter that writes the same file: a full
# worksheet of numbers (8191 x 256, the numeric file of wk3export_vs_floor.sh)
# converted by minimal_converter (one read, one loop, one buffered write;
# bench/minimal_converter.cpp) and by wk3export on one core (taskset -c
# CORE), with the output replacing an existing file and made fresh, RUNS runs
# of each in turn with the floor of moving the bytes (cat INPUT >/dev/null;
# head -c SIZE /dev/zero >OUT). Prints the medians of wall, user and system
# time of each and the medians of the paired ratios: wk3export over the
# converter, the converter over the floor. First it checks that the two
# files are the same byte for byte, and stops if they are not.
#
# Needs taskset (`util-linux`).
# Usage: bench/minimal_vs_wk3export.sh [BUILD_DIR [RUNS [CORE]]]   (default
# build-bench, 11, 0; BUILD_JOBS, if set, bounds the jobs of the build)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-11}
core=${3:-0}
command -v taskset >/dev/null || { echo "taskset is needed (Debian package util-linux)" >&2; exit 1; }

build_release "$build" "${BUILD_JOBS:-$(nproc)}" wk3export kvlwk3db sample_csv child_usage \
    minimal_converter

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
usage_bin="$build/bin/child_usage"
csv="$work/numeric.csv"
"$build/bin/sample_csv" numeric "$csv"
tool=("$build/bin/wk3export" -q --no-sync "$csv" "$work/tool")
minimal=("$build/bin/minimal_converter" "$csv" "$work/minimal.WK3")
"${tool[@]}"
"${minimal[@]}"
if ! cmp -s "$work/tool.WK3" "$work/minimal.WK3"; then
    echo "minimal_converter's file differs from wk3export's" >&2
    exit 1
fi
size=$(stat -c %s "$work/tool.WK3")

printf '%-9s %-8s %8s %8s %8s\n' target program "wall s" "user s" "sys s"
for target in replacing fresh; do
    for name in tool minimal floor; do : >"$work/$name.times"; done
    for ((i = 0; i < runs; i++)); do
        [[ $target == fresh ]] && rm -f "$work/tool.WK3"
        taskset -c "$core" "$usage_bin" "$work/tool.times" "${tool[@]}"
        [[ $target == fresh ]] && rm -f "$work/minimal.WK3"
        taskset -c "$core" "$usage_bin" "$work/minimal.times" "${minimal[@]}"
        [[ $target == fresh ]] && rm -f "$work/floor.out"
        # shellcheck disable=SC2016 # the child shell expands its own arguments
        taskset -c "$core" "$usage_bin" "$work/floor.times" \
            sh -c 'cat "$1" >/dev/null; head -c "$2" /dev/zero >"$3"' floor "$csv" "$size" \
            "$work/floor.out"
    done
    for name in tool minimal floor; do
        printf '%-9s %-8s %8.3f %8.3f %8.3f\n' "$target" "$name" \
            "$(awk '{print $1}' "$work/$name.times" | median)" \
            "$(awk '{print $2}' "$work/$name.times" | median)" \
            "$(awk '{print $3}' "$work/$name.times" | median)"
    done
    # Each run over the run beside it, so that a change in the machine's
    # load between turns moves both sides of a ratio.
    printf '%-9s wk3export/minimal %.2f, minimal/floor %.2f\n' "$target" \
        "$(paste -d ' ' "$work/tool.times" "$work/minimal.times" | awk '{print $1 / $6}' | median)" \
        "$(paste -d ' ' "$work/minimal.times" "$work/floor.times" | awk '{print $1 / $6}' | median)"
done
