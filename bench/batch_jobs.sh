#!/usr/bin/env bash
# Many small files through one wk3export -O: FILES CSV files of 3 rows each
# converted into one directory with -j 1, -j 5 and -j 8, the median wall time
# of RUNS runs of each and the milliseconds per file it makes, with the file
# forced to the disk (the default) and with --no-sync. The directory is
# emptied between runs. With CORES set (a taskset list, e.g. 8-12) the runs
# are pinned to those cores, so that other work on the machine moves them less.
# Usage: bench/batch_jobs.sh [BUILD_DIR [RUNS [FILES]]]   (default build-bench, 3, 1000)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-3}
files=${3:-1000}

# At most 5 compile jobs: the machine is shared.
build_release "$build" "$(( $(nproc) < 5 ? $(nproc) : 5 ))" wk3export kvlwk3db

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out"
for ((i = 1; i <= files; i++)); do
    printf 'id,name,amount,day\n1,Ann %d,12.5,2024-01-31\n2,Bob,7,2024-02-29\n3,Cy,,2024-03-01\n' \
        "$i" >"$work/in/f$i.csv"
done
inputs=()
for ((i = 1; i <= files; i++)); do inputs+=("$work/in/f$i.csv"); done

seconds() { date +%s.%N; }

pinned=()
if [[ -n ${CORES:-} ]]; then
    command -v taskset >/dev/null || { echo "taskset is needed (Debian package util-linux)" >&2; exit 1; }
    pinned=(taskset -c "$CORES")
fi

printf '%-9s %5s %9s %12s %8s\n' sync jobs "wall s" "files/s" "ms/file"
for sync in synced no-sync; do
    flags=(-q)
    [[ $sync == no-sync ]] && flags+=(--no-sync)
    for jobs in 1 5 8; do
        : >"$work/walls"
        for ((r = 0; r < runs; r++)); do
            rm -f "$work/out"/*
            start=$(seconds)
            "${pinned[@]}" "$build/bin/wk3export" "${flags[@]}" -O "$work/out" -j "$jobs" "${inputs[@]}"
            end=$(seconds)
            echo "$end - $start" | bc -l >>"$work/walls"
            written=$(find "$work/out" -name '*.WK3' | wc -l)
            [[ $written -eq $files ]] || { echo "only $written of $files written" >&2; exit 1; }
        done
        wall=$(median <"$work/walls")
        printf '%-9s %5s %9.3f %12.0f %8.3f\n' "$sync" "$jobs" "$wall" \
            "$(echo "$files / $wall" | bc -l)" "$(echo "$wall * 1000 / $files" | bc -l)"
    done
done
