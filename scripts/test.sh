#!/usr/bin/env bash
# Every test: installs what it needs, checks that the tree is formatted, then
# builds and tests the project in each build of the matrix (GCC Debug,
# RelWithDebInfo and Release, clang Release, and GCC and clang under
# AddressSanitizer and UndefinedBehaviorSanitizer), all with warnings fatal,
# runs the libFuzzer targets (clang, all at once, a minute each), builds the
# Windows DLL with mingw-w64 and checks it under wine, and builds the Debian
# package and converts the example with the tool as the package installs it.
# Usage: scripts/test.sh   (from anywhere; build trees go to build-test/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh test

echo "== format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "the tree is formatted"

jobs=$(nproc)
# name  compiler  build type      extra flags
matrix=(
    "plain         g++      RelWithDebInfo"
    "debug         g++      Debug"
    "release       g++      Release"
    "clang-release clang++  Release"
    "sanitize      g++      RelWithDebInfo -DWK3_SANITIZE=ON"
    "clang-sanitize clang++ RelWithDebInfo -DWK3_SANITIZE=ON"
)
for entry in "${matrix[@]}"; do
    read -r name compiler build_type extra <<<"$entry"
    dir="build-test/$name"
    echo "== $name build ($compiler, $build_type${extra:+, $extra})"
    CXX=$compiler cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$build_type" \
        -DWK3_TESTS=ON -DWK3_BENCH=ON -DWK3_WERROR=ON $extra >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== $name tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$jobs"
done

echo "== fuzz (every target at once, 60 s each)"
bash scripts/fuzz.sh build-test/fuzz 60

echo "== windows"
bash scripts/windows.sh build-test/windows build-test/plain
echo "== package"
WK3_WERROR=ON bash scripts/package.sh build-test/package
echo "== all tests passed"
