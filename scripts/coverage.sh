#!/usr/bin/env bash
# The tests' line and branch coverage of the product: a GCC Debug build with
# --coverage, every test of the plain build (the tools' and the modules' with
# them), then gcovr over engine/, destination/, wk3/, host/, common/, core/,
# tools/ and api/ (not the tests, benchmarks or fuzzers). Prints the coverage
# by folder and writes an HTML report, a page per file, to
# BUILD_DIR/coverage/index.html. Branches only an exception takes, and those
# the compiler marks unreachable, are not counted. A process that ends by
# _exit or a signal writes no counts (a batch's conversions, the signal
# clean-up): what only it ran shows as not run. The one test that runs the
# tool as another user is left out: that user may not write the counts into
# the build, and says so on the standard error the test compares. Failed tests
# fail the run, after the report.
#
# Usage: scripts/coverage.sh [BUILD_DIR]   (default build-test/coverage)
# WK3_TEST_JOBS: builds and tests at once (default: the cores there are).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-test/coverage}
jobs=${WK3_TEST_JOBS:-$(nproc)}

bash scripts/install-deps.sh coverage
mkdir -p "$(dirname "$build")"
# Atomic counters: the tool's threads count the same lines at once, and plain
# increments lose counts, even below zero. The system's headers uncounted: an
# inline function of theirs is one copy in each object, and programs that
# keep another object's copy of it refuse each other's counts ("merge
# mismatch", on the standard error the tests compare).
flags="--coverage -fprofile-update=atomic -fprofile-exclude-files=^/usr/"
CXX=g++ CC=gcc cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DWK3_TESTS=ON \
    -DWK3_TOOL_TESTS=ON -DWK3_WERROR=ON -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=--coverage \
    -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
cmake --build "$build" -j"$jobs"
# Counts of an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete

tested=0
ctest --test-dir "$build" --output-on-failure --timeout 900 -j"$jobs" \
    -E '^Messages\.FilesAnotherUserMayNotUseAreRefusedWithTheSystemsReason$' || tested=$?

report="$build/coverage"
mkdir -p "$report"
folders=(engine destination wk3 host common core tools api)
filters=()
for folder in "${folders[@]}"; do filters+=(--filter "$root/$folder/"); done
# CMake's own probe of the compiler, under CMakeFiles/VERSION/, has no source.
# No -j: Debian's gcovr (5.2) waits forever on a gcov worker that failed.
gcovr --root "$root" --object-directory "$build" "${filters[@]}" \
    --exclude-directories '.*/CMakeFiles/[0-9][0-9.]*' \
    --exclude-throw-branches --exclude-unreachable-branches \
    --html-details "$report/index.html" --json-summary "$report/summary.json"
python3 - "$report/summary.json" "${folders[@]}" <<'SUMMARY'
import json
import sys

files = json.load(open(sys.argv[1]))["files"]
print(f"{'':13} {'lines':>22} {'branches':>24}")
for folder in sys.argv[2:] + [None]:
    mine = [f for f in files if folder is None or f["filename"].startswith(folder + "/")]
    row = []
    for kind in ("line", "branch"):
        covered = sum(f[kind + "_covered"] for f in mine)
        total = sum(f[kind + "_total"] for f in mine)
        row.append(f"{100 * covered / max(total, 1):5.1f}% ({covered} of {total})")
    print(f"{(folder + '/') if folder else 'all':13} {row[0]:>22} {row[1]:>24}")
SUMMARY
echo "report: $report/index.html"
exit "$tested"
