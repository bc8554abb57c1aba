#!/usr/bin/env bash
# Instructions per call of each scenario of the 64-bit ARM build, counted
# under qemu's user-mode emulator:
#   bench/percall-aarch64.sh [--functions DIR] [--budget FILE] BUILD_DIR [SCENARIO...]
# SCENARIO as for bench/percall.sh. BUILD_DIR is an aarch64 build
# (cmake/toolchains/aarch64-linux-gnu.cmake) with bench/callgrind/vimoratag_percall
# (-DVIMORATAG_BUILD_PERCALL=ON builds it without Google Benchmark).
#
# qemu cannot count inside one function the way callgrind's --toggle-collect
# does, so each scenario runs twice, with N calls and with none; the
# difference divided by N is the count per call. The emulated processor is
# pinned (-cpu max of this qemu), so the C library picks the same string
# functions on every run: the counts are exact and repeat.
#
# --functions DIR: DIR/SCENARIO.txt gets the instructions per call of each
#   function of the driver (the library is linked in) and of each shared
#   library as a whole (`[libc.so.6]`, the loader `[ld-linux-aarch64.so.1]`).
# --budget FILE: fails when a scenario FILE lists ("SCENARIO COUNT" lines)
#   counts more than 2 % above its budget.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
functions=
budget=
while [ $# -gt 0 ]; do
  case $1 in
    --functions) functions=$2; shift 2 ;;
    --budget) budget=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$1
shift
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(process3 process0 process1024 busy gettag hash hash1024 hue huebusy distance)
exe=$build/bench/callgrind/vimoratag_percall
qemu=${VIMORATAG_QEMU:-qemu-aarch64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbols=()
if [ -n "$functions" ]; then
  mkdir -p "$functions"
  nm=${NM:-aarch64-linux-gnu-nm}
  "$nm" -n "$exe" > "$work/symbols"
  symbols=(--symbols "$work/symbols")
  # The shared libraries the driver may run code of, named by their
  # executable segment's size (qemu_count.py).
  for lib in /lib/ld-linux-aarch64.so.1 /lib/aarch64-linux-gnu/{libc.so.6,libm.so.6,libstdc++.so.6,libgcc_s.so.1} \
    /usr/lib/aarch64-linux-gnu/libtinyxml2.so.*; do
    [ -e "$lib" ] && symbols+=(--library "$lib")
  done
fi

# Runs the driver once: prints its total and, with --functions, writes the
# counts of its functions to $work/$2.
run() {
  local calls=$1 out=$2
  shift 2
  local per=()
  [ -z "$functions" ] || per=("${symbols[@]}" --per-function "$work/$out")
  python3 "$here/callgrind/qemu_count.py" "${per[@]}" -- "$qemu" -cpu max "$exe" "$@" "$calls"
}

failed=0
for s in "${scenarios[@]}"; do
  case $s in
    distance) n=2000 ;;
    hash | hash1024 | hash:* | hue | huebusy) n=200 ;;
    *) n=50 ;;
  esac
  with=$(run "$n" "$s.n" "$s")
  without=$(run 0 "$s.0" "$s")
  per_call=$(((with - without) / n))
  line=$(printf '%-12s %12d instructions per call' "$s" "$per_call")
  if [ -n "$budget" ]; then
    limit=$(awk -v s="$s" '$1 == s { print $2 }' "$budget")
    if [ -n "$limit" ]; then
      allowed=$((limit + limit / 50))
      if [ "$per_call" -gt "$allowed" ]; then
        line+=$(printf '   OVER the budget %d by more than 2 %% (at most %d)' "$limit" "$allowed")
        failed=1
      else
        line+=$(printf '   budget %d (%+.1f %%)' "$limit" "$(awk -v a="$per_call" -v b="$limit" 'BEGIN { print 100 * (a - b) / b }')")
      fi
    fi
  fi
  echo "$line"
  if [ -n "$functions" ]; then
    # Per function: (count with N calls - count with none) / N, largest first.
    awk -v n="$n" 'FNR == NR { zero[$2] = $1; next } { per[$2] = $1 - zero[$2]; seen[$2] = 1 }
      END { for (f in zero) if (!(f in seen)) per[f] = -zero[f];
            for (f in per) if (per[f] != 0) printf "%12.1f %s\n", per[f] / n, f }' \
      "$work/$s.0" "$work/$s.n" | sort -k1,1 -g -r | ${CXXFILT:-aarch64-linux-gnu-c++filt} > "$functions/$s.txt"
  fi
done
exit "$failed"
