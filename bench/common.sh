# shellcheck shell=bash
# What the benchmark scripts share; sourced, after `set -euo pipefail`.
# Sets `root` (the tree, also the working directory) and defines the helpers.
root=$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)
cd "$root" || exit

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Stops unless GNU time is there; sets `gnu_time`.
need_gnu_time() {
    gnu_time=/usr/bin/time
    [[ -x $gnu_time ]] || { echo "GNU time is needed (Debian package time)" >&2; exit 1; }
}

# Configures BUILD_DIR as a Release tree with the benchmarks and builds the
# targets named, with JOBS compile jobs.
build_release() {
    local build=$1 jobs=$2
    shift 2
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWK3_BENCH=ON -DWK3_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$jobs" --target "$@" >/dev/null
}

# Installs the Python module from the tree into a fresh virtual environment
# DIR/venv that sees the system's pandas, as its users install it (the copy
# laid out as the tree is, for the version in CMakeLists.txt).
install_python_module() {
    local dir=$1
    mkdir -p "$dir/source/python"
    cp -r python/pyproject.toml python/setup.py python/kvlwk3db "$dir/source/python/"
    cp CMakeLists.txt "$dir/source/"
    /usr/bin/python3 -m venv --system-site-packages "$dir/venv"
    "$dir/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index \
        "$dir/source/python"
}
