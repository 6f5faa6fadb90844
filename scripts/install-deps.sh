#!/usr/bin/env bash
# Installs the Debian packages a job needs, by name; does nothing when all are there.
# Usage: scripts/install-deps.sh build|test|coverage
set -euo pipefail

build_packages=(cmake make g++ nlohmann-json3-dev)
# libclang-rt-14-dev: the fuzzer and sanitizer runtimes of clang 14, for fuzz/.
# gnumeric and libreoffice-calc-nogui: the two readers the tests read files back with.
# dpkg-dev and file: the Debian package's library dependencies (cpack).
# python3-pandas, -venv, -setuptools, -wheel: the Python module's tests (python/).
# r-base-dev, r-cran-testthat, -processx, -tibble, -hms: the R package's build and
# tests (r/): interrupts sent to a child R, tibbles and times of day written.
# strace: tests see the tools' system calls and signal them at a chosen one.
# git: the format check lists the tracked sources.
# pkgconf and lintian: programs built against the C API as installed, and
# Debian's checks of the packages.
# The lint stage: shellcheck over the shell scripts, pyflakes3 over the Python.
test_packages=("${build_packages[@]}" clang libclang-rt-14-dev libgtest-dev libgmock-dev
               libbenchmark-dev gnumeric clang-format
               time dpkg-dev file strace git pkgconf lintian libreoffice-calc-nogui
               python3-pandas python3-venv python3-setuptools python3-wheel
               r-base-dev r-cran-testthat r-cran-processx r-cran-tibble r-cran-hms
               shellcheck pyflakes3)
windows_packages=(mingw-w64 wine64)
# gcovr: the line and branch coverage of scripts/coverage.sh.
coverage_packages=(gcovr)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    test) wanted=("${test_packages[@]}" "${windows_packages[@]}") ;;
    coverage) wanted=("${test_packages[@]}" "${coverage_packages[@]}") ;;
    *) echo "usage: $0 build|test|coverage" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time holds the lock: wait for it.
lock_wait=(-o DPkg::Lock::Timeout=600)
echo "installing: ${missing[*]}"
$sudo apt-get "${lock_wait[@]}" update
$sudo apt-get "${lock_wait[@]}" install -y --no-install-recommends "${missing[@]}"
