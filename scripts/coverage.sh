#!/usr/bin/env bash
# Replays the fuzz corpora in a clang source-coverage build and prints line
# and branch coverage per folder:
#
#   scripts/coverage.sh [-build DIR] [-html DIR] [EXTRA_CORPUS_ROOT...]
#
#   -build DIR   the coverage build (default build-coverage)
#   -html DIR    also write llvm-cov's annotated sources there
#   EXTRA_CORPUS_ROOT  folders holding TARGET/corpus/ (as fuzz/run-long.sh
#                leaves them) replayed besides fuzz/corpus/TARGET
#
# Fails when the library's branch coverage falls below the floor kept in
# scripts/coverage_report.py, counted over the branches the six exported
# functions can reach: that script lists each branch it leaves out and why.
# Uses llvm-14's llvm-profdata and llvm-cov (Debian's llvm-14 package).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build-coverage
html=
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    -build) build=$2; shift 2 ;;
    -html) html=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
jobs=$(nproc 2>/dev/null || echo 2)
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
llvmcov=$(command -v llvm-cov-14 || command -v llvm-cov)

mapfile -t targets < <(sed -n 's/^vimoratag_fuzzer(\(.*\))$/\1/p' fuzz/CMakeLists.txt)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMORATAG_BUILD_FUZZ=ON \
  -DVIMORATAG_FUZZ_COVERAGE=ON -DVIMORATAG_BUILD_TESTS=OFF -DVIMORATAG_BUILD_TOOLS=OFF \
  -DVIMORATAG_BUILD_BENCH=OFF -DVIMORATAG_SYMBOL_TEST=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}" > /dev/null

# Absolute, since the fuzzers write it from wherever -build points.
prof=$(cd "$build" && pwd)/profiles
rm -rf "$prof"
mkdir -p "$prof"
objects=()
for name in "${targets[@]}"; do
  dirs=("fuzz/corpus/$name")
  for base in "${extra[@]}"; do
    [ -d "$base/$name/corpus" ] && dirs+=("$base/$name/corpus")
  done
  count=$(find "${dirs[@]}" -type f | wc -l)
  echo "replaying $count inputs of $name"
  # The harness writes its dump files into its own scratch folder; the log
  # lines of the library go nowhere.
  if ! find "${dirs[@]}" -type f -print0 |
    LLVM_PROFILE_FILE="$prof/$name-%p.profraw" xargs -0 -r -n 100 -P "$jobs" \
      "$build/fuzz/$name" -close_fd_mask=3 > "$prof/$name.log" 2>&1; then
    tail -n 40 "$prof/$name.log"
    echo "an input of $name failed in the coverage build"
    exit 1
  fi
  if [ ${#objects[@]} -eq 0 ]; then
    objects+=("$build/fuzz/$name")
  else
    objects+=(-object "$build/fuzz/$name")
  fi
done

"$profdata" merge -sparse "$prof"/*.profraw -o "$build/coverage.profdata"
ignore='(^|/)(fuzz|usr)/'
"$llvmcov" export -format=text -instr-profile="$build/coverage.profdata" -ignore-filename-regex="$ignore" \
  "${objects[@]}" > "$build/coverage.json"
if [ -n "$html" ]; then
  "$llvmcov" show -format=html -show-branches=count -output-dir="$html" \
    -instr-profile="$build/coverage.profdata" -ignore-filename-regex="$ignore" "${objects[@]}"
  echo "annotated sources in $html/index.html"
fi
python3 scripts/coverage_report.py "$build/coverage.json" "$root"
