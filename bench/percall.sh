#!/usr/bin/env bash
# Instructions per call of each scenario under callgrind:
#   bench/percall.sh BUILD_DIR [SCENARIO...]
# SCENARIO: process3 process0 process1024 busy gettag hash hash1024 hue huebusy distance, or
# process:WxH / hash:WxH (no subjects) at any size.
# BUILD_DIR holds bench/callgrind/vimoratag_percall (a RelWithDebInfo build).
set -euo pipefail
build=$1
shift
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(process3 process0 process1024 busy gettag hash hash1024 hue huebusy distance)
exe=$build/bench/callgrind/vimoratag_percall
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for s in "${scenarios[@]}"; do
  case $s in
    distance) n=2000 ;;
    hash | hash1024 | hash:* | hue | huebusy) n=200 ;;
    *) n=50 ;;
  esac
  valgrind --tool=callgrind --callgrind-out-file="$out/$s.out" --toggle-collect='*Measured*' \
    "$exe" "$s" "$n" > /dev/null 2>&1
  total=$(grep -E '^(summary|totals):' "$out/$s.out" | head -n 1 | awk '{print $2}')
  printf '%-12s %12d instructions per call\n' "$s" $((total / n))
done
