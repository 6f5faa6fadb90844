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

cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DWK3_TESTS=OFF -DWK3_WERROR=ON >/dev/null
cmake --build "$win" -j"${WK3_TEST_JOBS:-$(nproc)}"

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

# windows PROGRAM ARGS...: a Windows program of the build under wine, with its
# exit status; wine's own notices on standard error are dropped.
windows() {
    local program=$1 status=0
    shift
    "$wine" "$win/bin/$program" "$@" 2>"$out/wine.err" || status=$?
    grep -v '^wine: ' "$out/wine.err" >&2 || true
    return $status
}

compare() {  # compare NAME ARGS...: the same conversion on both builds
    local name=$1; shift
    "$linux/bin/wk3export" -q "$@" "$out/linux/$name"
    windows wk3export.exe -q "$@" "$out/windows/$name"
    cmp "$out/linux/$name.WK3" "$out/windows/$name.WK3"
    echo "$name: Windows and Linux files are identical ($(stat -c %s "$out/linux/$name.WK3") bytes)"
}
compare staff examples/staff.csv
compare typed --na --no-count examples/staff.csv
# The value forms, a day-first date order and a built-in input decoding.
# shellcheck disable=SC2016 # the dollars are the data's currency signs
printf 'rate,amount,when,at,name\n12.5%%,$1.50,31.12.2024,2024-05-07T17:42Z,caf\xe9\n3%%,($2.00),1.1.2024,5:30 PM,x\n' \
    > "$out/forms.csv"
compare forms --date-order DMY --input-encoding CP1252 "$out/forms.csv"
# Rows enough for the reading threads to hand over many batches.
awk 'BEGIN { print "n,x,t"; for (i = 0; i < 8000; i++) printf "%d,%.3f,r%d\n", i, i * 1.25 - 999, i }' \
    >"$out/rows.csv"
compare rows "$out/rows.csv"

# Standard input past the bound kept in memory goes to a spool in the user's
# temporary directory, which is gone when the run ends.
awk 'BEGIN { print "n,a,b,c,d,e,f,g,h"; for (i = 0; i < 8000; i++) {
    printf "%d", i; for (k = 0; k < 8; k++) printf ",%080d", i * 8 + k; print "" } }' \
    >"$out/wide.csv"
"$linux/bin/wk3export" -q - "$out/linux/wide" <"$out/wide.csv"
windows wk3export.exe -q - "$out/windows/wide" <"$out/wide.csv"
cmp "$out/linux/wide.WK3" "$out/windows/wide.WK3"
if find "$WINEPREFIX/drive_c" -name '.wk3export-spool-*' | grep -q .; then
    echo "the standard input spool is left in the temporary directory" >&2; exit 1
fi
echo "standard input spooled ($(stat -c %s "$out/wide.csv") bytes): Windows and Linux files are identical, no spool left"

# The dump tool reads the file alike on both systems.
"$linux/bin/wk3dump" --cells "$out/linux/staff.WK3" > "$out/linux/staff.cells"
windows wk3dump.exe --cells "$out/windows/staff.WK3" > "$out/windows/staff.cells"
cmp "$out/linux/staff.cells" "$out/windows/staff.cells"
echo "wk3dump: Windows and Linux cell grids are identical"

# Refused names, nothing written: another extension by the tool (exit 2); a
# name the tool takes, 240 bytes in the directory it runs in, by the engine,
# whose whole path is longer than the host's (exit 1, with its status).
refused() {  # refused NAME CODE TEXT: the tool, in out/windows, on NAME exits CODE saying TEXT
    local name=$1 expected=$2 text=$3 code=0
    (cd "$out/windows" &&
        "$wine" "$root/$win/bin/wk3export.exe" "$root/examples/staff.csv" "$name") \
        >"$out/refused.txt" 2>&1 || code=$?
    if [[ $code -ne $expected ]] || ! grep -qF "$text" "$out/refused.txt" ||
       compgen -G "$out/windows/${name:0:8}*" >/dev/null; then
        echo "refused name under wine: exit $code" >&2; cat "$out/refused.txt" >&2; exit 1
    fi
    echo "refused name: exit $code, \"$text\" under wine"
}
refused report.xlsx 2 'only WK3 files are written'
refused "$(printf 'n%.0s' {1..240})" 1 '(status 0x8002a874)'

# Standard output, the parts of a split table put in place together, a
# symlinked output written through, a replaced file's attributes kept.
windows wk3export.exe -q examples/staff.csv - > "$out/windows/stdout.WK3"
cmp "$out/linux/staff.WK3" "$out/windows/stdout.WK3"
echo "-: Windows standard output and the Linux file are identical"
awk 'BEGIN { print "n,t"; for (i = 0; i < 8200; i++) printf "%d,r%d\n", i, i }' >"$out/long.csv"
echo "an earlier run" > "$out/windows/long_3.WK3"
"$linux/bin/wk3export" -q --split "$out/long.csv" "$out/linux/long"
windows wk3export.exe -q --split "$out/long.csv" "$out/windows/long"
for part in long.WK3 long_2.WK3; do cmp "$out/linux/$part" "$out/windows/$part"; done
[[ ! -e "$out/windows/long_3.WK3" ]] || { echo "a part of an earlier run is left" >&2; exit 1; }
echo "--split: Windows and Linux parts are identical, the earlier run's part removed"
# Several inputs into one directory: one after another on Windows.
mkdir -p "$out/linux/batch" "$out/windows/batch"
"$linux/bin/wk3export" -q -O "$out/linux/batch" examples/staff.csv "$out/rows.csv"
windows wk3export.exe -q -O "$out/windows/batch" examples/staff.csv "$out/rows.csv"
for name in staff.WK3 rows.WK3; do cmp "$out/linux/batch/$name" "$out/windows/batch/$name"; done
echo "-O: Windows and Linux files of several inputs are identical"
mkdir -p "$out/windows/real"
echo old > "$out/windows/real/linked.WK3"
ln -s real/linked.WK3 "$out/windows/linked.WK3"
windows wk3export.exe -q examples/staff.csv "$out/windows/linked"
[[ -L "$out/windows/linked.WK3" ]] || { echo "the symlink at the output is replaced" >&2; exit 1; }
cmp "$out/linux/staff.WK3" "$out/windows/real/linked.WK3"
echo "a symlinked output is written through under wine"
"$wine" cmd /c attrib +h "$out/windows/staff.WK3" >/dev/null 2>&1
windows wk3export.exe -q examples/staff.csv "$out/windows/staff"
"$wine" cmd /c attrib "$out/windows/staff.WK3" 2>/dev/null | tr -d '\r' | grep -q '^A *H ' ||
    { echo "the replaced file's hidden attribute is lost" >&2; exit 1; }
echo "a replaced file keeps its hidden attribute under wine"
