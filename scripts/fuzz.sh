#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them all at once, each for a bounded
# time from the hand-written seeds in fuzz/corpus and the inputs earlier runs
# found, kept in fuzz/found. A finding (crash, leak, sanitizer
# report, broken invariant, timeout, memory past the limit) fails the run; its
# input is left in BUILD_DIR/findings/TARGET/.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
# WK3_FUZZ_KEEP=1: afterwards, the inputs that reached new code are merged into
# fuzz/found, minimised, so that the next run starts where this one ended
# (commit them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=${1:-build-test/fuzz}
mkdir -p "$dir" && dir=$(cd "$dir" && pwd)  # the targets work in a directory of their own
seconds=${2:-60}
targets=(csv dataset names wk3dump)

CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWK3_FUZZ=ON \
    -DWK3_TESTS=OFF -DWK3_WERROR=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

pids=()
for t in "${targets[@]}"; do
    corpus="$dir/corpus/$t" findings="$dir/findings/$t"
    rm -rf "$findings" && mkdir -p "$corpus" "$findings"
    kept=()
    for d in "$root/fuzz/found/$t" "$root/fuzz/corpus/$t"; do [[ ! -d "$d" ]] || kept+=("$d"); done
    # New inputs go to the build tree's corpus; the kept ones stay as they are.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$dir/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "${kept[@]}" >"$dir/$t.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then status=clean; else status=FINDING failed=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$t.log")
    echo "$t: ${runs:-?} executions, $status"
    [[ $status == clean ]] || tail -n 40 "$dir/$t.log"
done
if [[ $failed -eq 0 && "${WK3_FUZZ_KEEP:-}" == 1 ]]; then
    for t in "${targets[@]}"; do
        found="$root/fuzz/found/$t" merged="$dir/merged/$t"
        rm -rf "$merged" && mkdir -p "$merged"
        mkdir -p "$found"
        "$dir/bin/${t}_fuzz" -merge=1 -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
            "$merged" "$found" "$dir/corpus/$t" >"$dir/$t.merge.log" 2>&1
        rm -rf "$found" && mv "$merged" "$found"
        echo "$t: $(find "$found" -type f | wc -l) inputs kept in fuzz/found/$t"
    done
fi
exit $failed
