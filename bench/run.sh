#!/usr/bin/env bash
# Every benchmark from one Release tree: the whole tool against the floor of
# moving its bytes, then the Google Benchmark programs, medians of 5.
# Usage: bash bench/run.sh [BUILD_DIR]   (default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-bench}
bash bench/wk3export_vs_floor.sh "$build" 5
bash bench/wide_input.sh "$build" 5
bash bench/minimal_vs_wk3export.sh "$build" 11
bash bench/split_cells.sh "$build" 5
cmake --build "$build" -j"$(nproc)" --target fixed_width_bench extended_real_bench \
    write_rows_bench byte_checksum_bench api_put_bench date_format_bench csv_reader_bench >/dev/null
for program in fixed_width_bench extended_real_bench write_rows_bench byte_checksum_bench \
    api_put_bench date_format_bench csv_reader_bench; do
    "$build/bin/$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
