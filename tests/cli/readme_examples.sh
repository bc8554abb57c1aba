#!/usr/bin/env bash
# Every workstation example of the README and the docs/ pages that runs the
# built tool, run as written from a folder laid out like the repository
# (build/, samples/, data/, and out/, where the examples write):
#   readme_examples.sh SOURCE_DIR BINARY_DIR WORK
# The examples are the lines of the pages' sh blocks that start with
# build/tools/vimoratag (a line ending in | or \ continues on the next). Steps
# that need ffmpeg and a clip of one's own, the scripts and the install are
# tested elsewhere (scripts_cli, install_cli).
set -euo pipefail
src=$1
bin=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
ln -s "$bin" "$work/build"
ln -s "$src/samples" "$work/samples"
ln -s "$src/data" "$work/data"
mkdir "$work/out"
cd "$work"

# A block that mentions ffmpeg needs ffmpeg and a clip of one's own, one that
# mentions adb a phone and its capture: skipped.
examples=$(awk '
  /^```sh/ { inside = 1; block = ""; skip = 0; next }
  /^```/ { if (inside && !skip) printf "%s", block; inside = 0; next }
  inside && /ffmpeg|adb / { skip = 1 }
  inside && (pending != "" || /^build\/tools\/vimoratag/) {
    line = $0
    sub(/[ \t]+#.*$/, "", line)
    pending = pending line
    if (pending ~ /(\||\\)$/) { sub(/\\$/, "", pending); next }
    block = block pending "\n"
    pending = ""
  }' "$src/README.md" "$src"/docs/*.md)
count=0
while IFS= read -r example; do
  [ -n "$example" ] || continue
  count=$((count + 1))
  if ! bash -c "$example" > out.txt 2> err.txt; then
    echo "FAIL: README example exits non-zero: $example" >&2
    tail -n 5 err.txt >&2
    exit 1
  fi
done <<< "$examples"
if [ "$count" -lt 10 ]; then
  echo "FAIL: found only $count examples in the README and docs/" >&2
  exit 1
fi
echo "$count examples of the README and docs/ run"
