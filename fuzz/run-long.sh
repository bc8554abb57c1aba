#!/usr/bin/env bash
# An unattended fuzzing run on many cores, resumable:
#
#   fuzz/run-long.sh [-jobs N] [-workers N] [-time SECONDS] [-out DIR] [-seeds] [TARGET...]
#
#   -jobs N      fuzzing processes per target (default 4); each runs for the
#                whole time budget
#   -workers N   of those, how many run at once (default: -jobs)
#   -time S      time budget per job in seconds (default 3600); 0 fuzzes
#                nothing and only merges (with -seeds: refreshes the seeds)
#   -out DIR     where the corpora, logs and findings stay between runs
#                (default build-fuzz/long); a run resumes from DIR/TARGET/corpus
#   -build DIR   the build folder of the targets (default build-fuzz)
#   -seeds       afterwards, replace fuzz/corpus/TARGET by the smallest inputs
#                that reach the same edges, at most -seed-kb KB of them (default
#                300, smallest first); the hand-made seed_* files and the
#                regress_* inputs of fixed findings stay
#   TARGET       config_fuzzer, process_fuzzer, session_fuzzer, ... (default:
#                every target fuzz/CMakeLists.txt builds); targets run side by side;
#                TARGET:N gives that target N jobs
#
# The targets are built in the build folder as .ci/run builds them. At the end each
# target's corpus is merged (minimised), and a summary gives the inputs run,
# inputs per second, the corpus and every finding (DIR/TARGET/artifacts).
# The exit status is 1 when anything was found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=4
workers=
budget=3600
out=build-fuzz/long
build=build-fuzz
update_seeds=0
seed_kb=300
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -jobs) jobs=$2; shift 2 ;;
    -workers) workers=$2; shift 2 ;;
    -time) budget=$2; shift 2 ;;
    -out) out=$2; shift 2 ;;
    -build) build=$2; shift 2 ;;
    -seeds) update_seeds=1; shift ;;
    -seed-kb) seed_kb=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
workers=${workers:-$jobs}
mkdir -p "$out" "$build"
out=$(cd "$out" && pwd)
build=$(cd "$build" && pwd)
if [ "${#targets[@]}" -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^vimoratag_fuzzer(\(.*\))$/\1/p' fuzz/CMakeLists.txt)
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMORATAG_BUILD_FUZZ=ON \
  -DVIMORATAG_BUILD_TESTS=OFF -DVIMORATAG_BUILD_TOOLS=OFF -DVIMORATAG_BUILD_BENCH=OFF \
  -DVIMORATAG_SYMBOL_TEST=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]%%:*}" > /dev/null

# Options of a target: its dictionary and input size (fuzz/fuzz-options.sh).
source fuzz/fuzz-options.sh

run_target() {
  local name=$1
  local jobs=$2
  local workers=$3
  local dir=$out/$name
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/logs"
  # The logs of an earlier run stay for its totals.
  if ls "$dir/logs/"fuzz-*.log > /dev/null 2>&1; then
    local previous
    previous=$dir/logs/previous-$(date +%Y%m%d-%H%M%S)
    mkdir -p "$previous"
    mv "$dir/logs/"*.log "$dir/logs/"*.txt "$previous/" 2>/dev/null || true
  fi
  local opts
  read -r -a opts <<< "$(fuzz_options "$name")"
  # -jobs writes one log per job into the current folder.
  [ "$budget" -gt 0 ] && (cd "$dir/logs" && "$build/fuzz/$name" -jobs="$jobs" -workers="$workers" \
    -max_total_time="$budget" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "${opts[@]}" \
    "$dir/corpus" "$root/fuzz/corpus/$name" > "$dir/logs/driver.txt" 2>&1) || true
  # Merge: the smallest set of inputs with the same coverage replaces the corpus.
  rm -rf "$dir/merged"
  mkdir -p "$dir/merged"
  "$build/fuzz/$name" -merge=1 -close_fd_mask=3 "${opts[@]}" "$dir/merged" "$dir/corpus" \
    "fuzz/corpus/$name" > "$dir/logs/merge.txt" 2>&1
  rm -rf "$dir/corpus"
  mv "$dir/merged" "$dir/corpus"
}

summary() {
  local name=$1
  local dir=$out/$name
  # A job's inputs: its final count, or the last status line of a job that
  # was stopped; every run into this folder so far.
  awk -v name="$name" '
    FNR == 1 { if (file != "") flush(); file = FILENAME; last = 0; final = -1; rate = 0 }
    /^#[0-9]+/ { n = substr($1, 2) + 0; if (n > last) last = n }
    /^stat::number_of_executed_units:/ { final = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    function flush() { units += (final >= 0 ? final : last); rates += rate; jobs++ }
    END {
      if (file != "") flush()
      if (jobs == 0) { printf "%-16s no job ran\n", name; exit }
      printf "%-16s %d jobs  %d inputs  %d inputs/s per job (finished jobs)\n", name, jobs, units, rates / jobs
    }' $(find "$dir/logs" -name 'fuzz-*.log' | sort)
  local files bytes
  files=$(find "$dir/corpus" -type f | wc -l)
  bytes=$(du -sb "$dir/corpus" | cut -f1)
  echo "                 corpus after merge: $files inputs, $bytes bytes"
  grep -h 'MERGE-OUTER: .* new files' "$dir/logs/merge.txt" | sed 's/^/                 /' || true
  local found=0
  for artifact in "$dir/artifacts/"*; do
    [ -e "$artifact" ] || continue
    echo "                 FOUND $artifact"
    found=1
  done
  return $found
}

# Edges only (no hit counts): the fewest inputs that reach what the corpus
# reaches; then the smallest of them up to the size budget.
refresh_seeds() {
  local name=$1
  local seeds=fuzz/corpus/$name
  local tmp=$out/$name/seeds
  rm -rf "$tmp"
  mkdir -p "$tmp/edges" "$tmp/kept"
  find "$seeds" -type f \( -name 'seed_*' -o -name 'regress_*' \) -exec cp {} "$tmp/kept/" \;
  "$build/fuzz/$name" -merge=1 -use_counters=0 -close_fd_mask=3 "$tmp/edges" "$tmp/kept" "$out/$name/corpus" \
    > "$out/$name/logs/seeds.txt" 2>&1
  find "$seeds" -type f ! -name 'seed_*' ! -name 'regress_*' -delete
  local budget=$((seed_kb * 1024)) used size file
  used=$(cat "$tmp/kept/"* 2> /dev/null | wc -c)
  local kept_sums
  kept_sums=$(sha1sum "$tmp/kept/"* 2> /dev/null | cut -d' ' -f1)
  while read -r size file; do
    [ $((used + size)) -le "$budget" ] || break
    grep -qx "$(basename "$file")" <<< "$kept_sums" && continue
    cp "$file" "$seeds/"
    used=$((used + size))
  done < <(find "$tmp/edges" -type f -printf '%s %p\n' | sort -n)
  echo "                 $seeds: $(find "$seeds" -type f | wc -l) inputs, $used bytes"
}

names=()
for target in "${targets[@]}"; do
  name=${target%%:*}
  names+=("$name")
  if [ "$target" != "$name" ]; then
    run_target "$name" "${target#*:}" "${target#*:}" &
  else
    run_target "$name" "$jobs" "$workers" &
  fi
done
wait

status=0
echo "== fuzz/run-long.sh: ${budget}s per job"
for name in "${names[@]}"; do
  summary "$name" || status=1
  if [ "$update_seeds" -eq 1 ]; then
    refresh_seeds "$name"
  fi
done
exit $status
