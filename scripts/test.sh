#!/usr/bin/env bash
# Every test: installs what it needs, checks that the tree is formatted, lints
# the shell scripts and the Python, then builds and tests the project in each
# build of the matrix (GCC Debug, RelWithDebInfo and Release, clang Release,
# and clang under AddressSanitizer and UndefinedBehaviorSanitizer),
# all with warnings fatal, runs the libFuzzer targets (clang, all at once, a
# minute each), builds the Windows DLL with mingw-w64 and checks it under wine,
# and builds the Debian package from the Release build and converts the example
# with the tool as the package installs it. Every build runs the unit and
# fault-injection tests; the tests of the tools and the modules run in the
# builds marked so below.
#
# Usage: scripts/test.sh            every stage (from anywhere; builds go to build-test/)
#        scripts/test.sh NAME...    only those builds of the matrix and their tests
#
# WK3_REQUIRE_ALL=1 (set when CI is): a test that needs a program this machine
# lacks (a reader, strace, root's rights) fails instead of being skipped.
# WK3_TEST_JOBS: builds and tests at once (default: the cores there are).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [[ -n "${CI:-}" ]]; then export WK3_REQUIRE_ALL=1; fi
jobs=${WK3_TEST_JOBS:-$(nproc)}
# name           compiler build type     tool tests  extra flags
matrix=(
    "plain          g++      RelWithDebInfo ON  -DWK3_BENCH=ON"
    "debug          g++      Debug          OFF"
    "release        g++      Release        OFF -DCMAKE_INSTALL_PREFIX=/usr"
    "clang-release  clang++  Release        OFF -DWK3_BENCH=ON"
    "sanitize       clang++  RelWithDebInfo ON  -DWK3_SANITIZE=ON"
)
wanted=("$@")
for name in "${wanted[@]}"; do
    printf '%s\n' "${matrix[@]}" | grep -q "^$name " || { echo "no build named $name" >&2; exit 2; }
done

# Each stage's name and seconds, printed as a table when the run ends, also
# when it fails.
stages=()
current=""
summary() {
    local status=$?
    echo "== stages"
    printf '%s\n' "${stages[@]}"
    [[ -z "$current" ]] || printf '%-28s FAILED after %ss\n' "$current" $((SECONDS - started))
    printf '%-28s %5ss\n' total "$SECONDS"
    if [[ -s build-test/skipped.txt ]]; then
        echo "== skipped, for want of:"
        sort build-test/skipped.txt | uniq -c
    fi
    return $status
}
trap summary EXIT
stage() {  # stage NAME COMMAND...: runs the command as one timed stage
    started=$SECONDS
    current=$1
    shift
    echo "== $current"
    "$@"
    stages+=("$(printf '%-28s %5ss' "$current" $((SECONDS - started)))")
    current=""
}

build_and_test() {  # build_and_test NAME COMPILER BUILD_TYPE TOOL_TESTS [FLAGS...]
    local name=$1 compiler=$2 build_type=$3 tool_tests=$4
    shift 4
    local dir="build-test/$name"
    CXX=$compiler cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$build_type" -DWK3_TESTS=ON \
        -DWK3_TOOL_TESTS="$tool_tests" -DWK3_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    # The timeout is a fallback: every test has its own limit.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure --timeout 900 -j"$jobs"
    # The skipped tests' reasons, for the summary.
    grep -hoE '(missing prerequisite|not on this machine): .*' \
        "$dir/Testing/Temporary/LastTest.log" >>build-test/skipped.txt || true
}

formatted() { git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; }
# The shell scripts (the sourced bench/common.sh followed from its users) and
# the Python; a warning the code is right to raise is disabled where it stands.
linted() {
    local status=0
    git ls-files -z 'scripts/*.sh' 'bench/*.sh' r/configure r/cleanup '*/tests/run.sh' |
        xargs -0 shellcheck -x -P SCRIPTDIR || status=1
    git ls-files -z 'python/*.py' 'bench/*.py' | xargs -0 pyflakes3 || status=1
    return $status
}

# The builds lie under a directory only its owner may enter, as a clone in a
# home directory or under mktemp -d does: no test may depend on the
# checkout's parents being open to others.
mkdir -p build-test
chmod 700 build-test
rm -f build-test/skipped.txt

stage "install" bash scripts/install-deps.sh test
if [[ ${#wanted[@]} -eq 0 ]]; then
    stage "format" formatted
    stage "lint" linted
fi
for entry in "${matrix[@]}"; do
    read -r name compiler build_type tool_tests extra <<<"$entry"
    if [[ ${#wanted[@]} -gt 0 ]] && ! printf '%s\n' "${wanted[@]}" | grep -qx "$name"; then
        continue
    fi
    # $extra holds whole flags without blanks: split on purpose.
    # shellcheck disable=SC2086
    stage "$name ($compiler, $build_type)" build_and_test "$name" "$compiler" "$build_type" \
        "$tool_tests" $extra
done
[[ ${#wanted[@]} -eq 0 ]] || exit 0

stage "fuzz (every target, 60 s)" bash scripts/fuzz.sh build-test/fuzz 60
stage "windows" bash scripts/windows.sh build-test/windows build-test/plain
stage "package" env WK3_WERROR=ON bash scripts/package.sh build-test/release
echo "== all tests passed"
