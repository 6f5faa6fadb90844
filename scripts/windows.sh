#!/usr/bin/env bash
# Builds the engine as a 64-bit Windows DLL (and wk3export.exe) with mingw-w64,
# checks the DLL's exports, and runs the Windows tool under wine: the files it
# writes must equal, byte for byte, those of the Linux build.
# Usage: scripts/windows.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
win=${1:?windows build dir}
linux=${2:?linux build dir with build/bin/wk3export}

cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DWK3_TESTS=OFF >/dev/null
cmake --build "$win" -j"$(nproc)"

dll="$win/bin/kvlwk3db.dll"
# Name=ordinal for every export (ordinal = table index + ordinal base).
listing=$(x86_64-w64-mingw32-objdump -p "$dll")
base=$(sed -n 's/.*Ordinal Base \([0-9]*\).*/\1/p' <<<"$listing")
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$listing" |
          awk -v base="$base" '$1=="[" {print $3 "=" $2 + base}' | sort | tr '\n' ' ')
[[ "$exports" == "hbvercn1=2 mcn_main=1 " ]] || { echo "DLL exports: $exports" >&2; exit 1; }
echo "DLL exports mcn_main and hbvercn1"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX="$root/$win/wineprefix" WINEDEBUG=-all
out="$win/out"
rm -rf "$out" && mkdir -p "$out/linux" "$out/windows"

compare() {  # compare NAME ARGS...: the same conversion on both builds
    local name=$1; shift
    "$linux/bin/wk3export" -q "$@" "$out/linux/$name"
    "$wine" "$win/bin/wk3export.exe" -q "$@" "$out/windows/$name" 2>&1 | grep -v '^wine: ' || true
    cmp "$out/linux/$name.WK3" "$out/windows/$name.WK3"
    echo "$name: Windows and Linux files are identical ($(stat -c %s "$out/linux/$name.WK3") bytes)"
}
compare staff examples/staff.csv
compare typed --nulls --no-count examples/staff.csv
