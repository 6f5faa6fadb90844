#!/usr/bin/env bash
# write_wk3 of the R package against the road an R user has without it,
# write.csv() followed by wk3export, on the full worksheet of numbers of
# wk3export_vs_floor.sh (8191 x 256 doubles) read into a data frame once.
# Both write with sync, their defaults; bench/r_write.R times each road in one
# R session, RUNS times in turn, and prints the medians and their ratio.
# Needs Debian's r-base-dev.
# Usage: bench/r_write_vs_csv.sh [BUILD_DIR [RUNS]]   (default build-bench, 5)
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${1:-build-bench}
runs=${2:-5}

build_release "$build" 4 all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/library"
cp -r r "$work/source"
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name kvlwk3write.pc)") \
    R CMD INSTALL -l "$work/library" "$work/source" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }

"$build/bin/sample_csv" numeric "$work/numbers.csv"
R_LIBS="$work/library" Rscript bench/r_write.R "$work/numbers.csv" "$root/$build/bin/wk3export" \
    "$work" "$runs"
