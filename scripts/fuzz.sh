#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them all at once, each for a bounded
# time from the seed corpus in fuzz/corpus. A finding (crash, leak, sanitizer
# report, broken invariant, timeout, memory past the limit) fails the run; its
# input is left in BUILD_DIR/findings/TARGET/.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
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
    # New inputs go to the build tree's corpus; the seeds stay as they are.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$dir/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$root/fuzz/corpus/$t" >"$dir/$t.log" 2>&1 &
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
exit $failed
