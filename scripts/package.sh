#!/usr/bin/env bash
# Builds the Debian packages (kvlwk3db and kvlwk3db-dev) from a Release build,
# unpacks them into a scratch root, converts the shipped example with the tool
# as installed there and builds a small C program against the C API there.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build-package; the .debs are left in it)
# A BUILD_DIR already configured (the test command's Release build) is used as
# it is, tests and all: only what is installed goes into the packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=${1:-build-package}

flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DWK3_DEBIAN_FILES=ON)
[[ -f "$dir/CMakeCache.txt" ]] || flags+=(-DWK3_TESTS=OFF)
cmake -S . -B "$dir" "${flags[@]}" ${WK3_WERROR:+-DWK3_WERROR=$WK3_WERROR} >/dev/null
cmake --build "$dir" -j"$(nproc)"
rm -f "$dir"/kvlwk3db_*.deb "$dir"/kvlwk3db-dev_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/kvlwk3db_*.deb)
dev=$(ls "$dir"/kvlwk3db-dev_*.deb)
for package in "$deb" "$dev"; do
    dpkg-deb --info "$package" | sed -n '/Package:/,$p'
    name=$(dpkg-deb -f "$package" Package)
    listing=$(dpkg-deb -c "$package" | awk '{print $6}')
    # Each package has its copyright file and its manual pages compressed.
    grep -qx "./usr/share/doc/$name/copyright" <<<"$listing" ||
        { echo "$name: no copyright file" >&2; exit 1; }
    if grep -E '^\./usr/share/man/man[1-9]/.*[^z]$' <<<"$listing" | grep -v '/$' >&2; then
        echo "$name: manual pages left uncompressed" >&2
        exit 1
    fi
done
# What a program is built with is in -dev only; what runs, in the runtime package only.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -E 'include/|pkgconfig|cmake/|man3|libkvlwk3write\.so$' >&2 &&
    { echo "kvlwk3db holds development files" >&2; exit 1; }
dpkg-deb -c "$dev" | awk '{print $6}' | grep -E '\.so\.[0-9]|bin/' >&2 &&
    { echo "kvlwk3db-dev holds runtime files" >&2; exit 1; }

# Debian's own checks, where lintian is installed (Debian package lintian).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" "$dev"
    echo "lintian: no error or warning"
else
    echo "lintian is not installed: the packages were not checked by it"
fi

scratch="$dir/scratch-root"
rm -rf "$scratch"
dpkg -x "$deb" "$scratch"
dpkg -x "$dev" "$scratch"
"$scratch/usr/bin/wk3export" --version
"$scratch/usr/bin/wk3export" --quiet examples/staff.csv "$dir/staff"
"$scratch/usr/bin/wk3dump" --cells "$dir/staff.WK3" | head -3
# The stripped, installed engine writes what the build tree's writes.
"$dir/bin/wk3export" --quiet examples/staff.csv "$dir/staff-build"
cmp "$dir/staff.WK3" "$dir/staff-build.WK3"
# A C program built against the unpacked -dev with CMake and with pkg-config
# (both find the files relative to themselves), run with the unpacked library.
consumer=tests/api/consumer
cmake -S "$consumer" -B "$dir/consumer" -DCMAKE_PREFIX_PATH="$PWD/$scratch/usr" >/dev/null
cmake --build "$dir/consumer" >/dev/null
"$dir/consumer/consumer" "$dir/consumer-cmake"
if command -v pkg-config >/dev/null; then
    libdir=$(dirname "$(find "$scratch" -name kvlwk3write.pc)")/..
    pc="env PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config"
    # shellcheck disable=SC2046
    cc -o "$dir/consumer-pc" "$consumer/consumer.c" $($pc --cflags --libs kvlwk3write) \
        -Wl,-rpath,"$($pc --variable=libdir kvlwk3write)"
    "$dir/consumer-pc" "$dir/consumer-pkg-config"
else
    echo "pkg-config is not installed: the C program was built with CMake only"
fi
echo "packages $(basename "$deb") and $(basename "$dev"): install, convert the example and build a C program"
