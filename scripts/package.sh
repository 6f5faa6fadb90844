#!/usr/bin/env bash
# Builds the Debian package from a Release build, unpacks it into a scratch
# root and converts the shipped example with the tool as installed there.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build-package; the .deb is left in it)
# A BUILD_DIR already configured (the test command's Release build) is used as
# it is, tests and all: only what is installed goes into the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=${1:-build-package}

flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr)
[[ -f "$dir/CMakeCache.txt" ]] || flags+=(-DWK3_TESTS=OFF)
cmake -S . -B "$dir" "${flags[@]}" ${WK3_WERROR:+-DWK3_WERROR=$WK3_WERROR} >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/kvlwk3db_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/kvlwk3db_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

scratch="$dir/scratch-root"
rm -rf "$scratch"
dpkg -x "$deb" "$scratch"
"$scratch/usr/bin/wk3export" --version
"$scratch/usr/bin/wk3export" --quiet examples/staff.csv "$dir/staff"
"$scratch/usr/bin/wk3dump" --cells "$dir/staff.WK3" | head -3
# The stripped, installed engine writes what the build tree's writes.
"$dir/bin/wk3export" --quiet examples/staff.csv "$dir/staff-build"
cmp "$dir/staff.WK3" "$dir/staff-build.WK3"
echo "package $(basename "$deb"): installs and converts the example"
