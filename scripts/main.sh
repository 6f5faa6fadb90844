#!/usr/bin/env bash
# The main job: installs the build dependencies, builds the engine and the
# tools, and converts the shipped example into a WK3 file.
# Usage: scripts/main.sh [CSV [OUTPUT]]   (default: examples/staff.csv -> build/staff.WK3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh build
cmake -S . -B build -DWK3_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

input=${1:-examples/staff.csv}
output=${2:-build/staff}
build/bin/wk3export "$input" "$output"
base=${output%.[Ww][Kk]3}
printf 'check it with: ssconvert -I Gnumeric_lotus:lotus %q %q && cat %q\n' \
    "$base.WK3" "$base.csv" "$base.csv"
