#!/usr/bin/env bash
# Usage: run.sh SOURCE_DIR WORK_DIR LIBRARY_DIR WK3EXPORT PYTHON BUILD_DIR CMAKE
# Installs the module into a fresh virtual environment under WORK_DIR, as a
# user would (offline, the system's packages visible), and runs its tests;
# BUILD_DIR and CMAKE for the test of an installed tree.
set -euo pipefail
source_dir=$1 work=$2 library_dir=$3 wk3export=$4 python=$5 build_dir=$6 cmake=$7

# A run that must test everything fails here rather than skip the round trips.
if ! command -v ssconvert >/dev/null; then
    echo "missing prerequisite: ssconvert (Debian: gnumeric)"
    [[ "${WK3_REQUIRE_ALL:-}" != 1 ]] || exit 1
fi

rm -rf "$work/venv" "$work/source"
mkdir -p "$work/source/python"
# pip builds in the directory it is given: a copy keeps the checkout clean,
# laid out as the checkout is, for the version in its CMakeLists.txt.
cp -r "$source_dir/pyproject.toml" "$source_dir/setup.py" "$source_dir/kvlwk3db" \
    "$work/source/python/"
cp "$source_dir/../CMakeLists.txt" "$work/source/"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index \
    "$work/source/python"
cd "$work"
KVLWK3DB_LIBRARY_DIR="$library_dir" WK3EXPORT="$wk3export" WK3_BUILD_DIR="$build_dir" \
    WK3_CMAKE="$cmake" \
    "$work/venv/bin/python" -m unittest discover -s "$source_dir/tests" -t "$source_dir/tests" -v
