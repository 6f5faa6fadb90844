#!/usr/bin/env bash
# Usage: run.sh SOURCE_DIR WORK_DIR BUILD_DIR LIBDIR WK3EXPORT R
# As a user would: the build's C library installed into a scratch prefix,
# the package installed from a copy of r/ with R CMD INSTALL into a scratch
# library, found through the prefix's kvlwk3write.pc, then its tests run.
# A missing R or testthat skips the test (exit 77, which ctest counts as a
# skip), or fails it when WK3_REQUIRE_ALL=1 says this run must test everything.
set -euo pipefail
source_dir=$1 work=$2 build_dir=$3 libdir=$4 wk3export=$5 r=$6

missing() {
    echo "missing prerequisite: $1"
    [[ "${WK3_REQUIRE_ALL:-}" == 1 ]] && exit 1
    exit 77
}
[[ -x "$r" ]] || missing "R (Debian: r-base-dev)"
rscript="$(dirname "$r")/Rscript"
"$rscript" -e 'quit(status = !requireNamespace("testthat", quietly = TRUE))' ||
    missing "testthat (Debian: r-cran-testthat)"
# A run that must test everything fails here rather than skip the round trips.
if [[ "${WK3_REQUIRE_ALL:-}" == 1 ]] && ! command -v ssconvert >/dev/null; then
    echo "missing prerequisite: ssconvert (Debian: gnumeric)" >&2
    exit 1
fi

rm -rf "$work/prefix" "$work/library" "$work/source"
mkdir -p "$work/library"
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
# R CMD INSTALL builds inside the directory it is given: a copy keeps the checkout clean.
cp -r "$source_dir" "$work/source"
PKG_CONFIG_PATH="$work/prefix/$libdir/pkgconfig" \
    "$r" CMD INSTALL -l "$work/library" "$work/source"
# The package's version is the project's, which the library's .pc file carries.
package_version=$(sed -n 's/^Version: *//p' "$source_dir/DESCRIPTION")
library_version=$(PKG_CONFIG_PATH="$work/prefix/$libdir/pkgconfig" pkg-config --modversion kvlwk3write)
if [[ "$package_version" != "$library_version" ]]; then
    echo "r/DESCRIPTION says version $package_version, the project $library_version" >&2
    exit 1
fi
# Without the library in pkg-config's sight, configure names it and stops.
mkdir -p "$work/no-pkgconfig"
if PKG_CONFIG_LIBDIR="$work/no-pkgconfig" PKG_CONFIG_PATH="" \
    "$r" CMD INSTALL -l "$work/no-pkgconfig" "$work/source" >"$work/no-pkgconfig.log" 2>&1; then
    echo "R CMD INSTALL succeeded without the kvlwk3write library" >&2
    exit 1
fi
grep -q "configure: error: the kvlwk3write library" "$work/no-pkgconfig.log" || {
    cat "$work/no-pkgconfig.log" >&2
    echo "configure did not name the missing kvlwk3write library" >&2
    exit 1
}
cd "$work"
# shellcheck disable=SC2016 # R code: its $ is R's
R_LIBS="$work/library" WK3EXPORT="$wk3export" "$rscript" -e '
    options(testthat.progress.max_fails = 1000)
    testthat::test_dir(commandArgs(TRUE)[[1]], package = "kvlwk3db", load_package = "installed",
                       reporter = testthat::ProgressReporter$new(show_praise = FALSE),
                       stop_on_failure = TRUE)' "$source_dir/tests/testthat"
