# What the benchmark scripts share; sourced, after `set -euo pipefail`.
# Sets `root` (the tree, also the working directory) and defines the helpers.
root=$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)
cd "$root"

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
