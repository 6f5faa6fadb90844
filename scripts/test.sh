#!/usr/bin/env bash
# Every test: installs what it needs, then builds and tests the project twice
# (plain, and under AddressSanitizer and UndefinedBehaviorSanitizer), and
# builds the Windows DLL with mingw-w64 and checks it under wine.
# Usage: scripts/test.sh   (from anywhere; build trees go to build-test/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh test

jobs=$(nproc)
for variant in plain sanitize; do
    dir="build-test/$variant"
    flags=(-DWK3_TESTS=ON -DWK3_BENCH=ON)
    [[ $variant == sanitize ]] && flags+=(-DWK3_SANITIZE=ON)
    echo "== $variant build"
    cmake -S . -B "$dir" "${flags[@]}" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== $variant tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$jobs"
done

echo "== windows"
bash scripts/windows.sh build-test/windows build-test/plain
echo "== all tests passed"
