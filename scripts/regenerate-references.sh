#!/usr/bin/env bash
# Writes the reference worksheets tests/reference/NAME.WK3 anew from their
# inputs with the tool of a build tree, one per line of tests/reference/cases.txt.
# Only for a change of the bytes that is meant: the new files show in the diff.
# Usage: scripts/regenerate-references.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cd "$root/tests/reference"
while read -r name input options; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # shellcheck disable=SC2086  # the options are split at blanks, as the test splits them
    "$build/bin/wk3export" -q $options "$input" "$name.WK3"
    echo "tests/reference/$name.WK3"
done <cases.txt
