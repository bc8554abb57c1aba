#!/usr/bin/env bash
# Speed of vimoratag replay --video: decoding a 640x480 H.264 clip to NV12 and
# replaying it through the library, pinned to one core; then with --detect on
# 1, 2, 4 and 8 cores (as many as there are). Prints the median of REPEAT runs
# (frames per second from --timing, and the library's share of the wall time),
# and valgrind callgrind's instruction counts per frame without --detect.
#   bench/video/video_bench.sh [BUILD_DIR]   (REPEAT=5, CORE=2, FRAMES=600, DETECT_FRAMES=120)
# Needs ffmpeg (for the clip) and a build with --video; valgrind is optional.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tool=$build/tools/vimoratag
src=$(cd "$(dirname "$0")/../.." && pwd)
repeat=${REPEAT:-5}
core=${CORE:-2}
frames=${FRAMES:-600}
detect_frames=${DETECT_FRAMES:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A pan across a photograph with two people, H.264 at ffmpeg's default quality.
ffmpeg -v error -nostdin -loop 1 -i "$src/tests/data/photos/basketball1.png" \
  -vf "scale=1280:480,setsar=1,crop=640:480:x='mod(n*4\,640)':y=0" -r 30 -frames:v "$frames" \
  -pix_fmt yuv420p -c:v libx264 "$work/clip.mp4"
ffmpeg -v error -nostdin -i "$work/clip.mp4" -frames:v "$detect_frames" -c copy "$work/short.mp4"

# One run: "FPS LIBRARY_SHARE_PERCENT" from the --timing lines.
run() {
  local cpus=$1
  shift
  taskset -c "$cpus" "$tool" replay "$@" --timing --log /dev/null > /dev/null 2> "$work/timing.txt"
  awk '/timing: Process/ { gsub(",", ""); p = $8 }
       /timing: GetTag/ { gsub(",", ""); g = $8 }
       /timing: wall/ { w = $5; f = $7 }
       END { printf "%.1f %.1f\n", f, 100 * (p + g) / w }' "$work/timing.txt"
}

# Median of REPEAT runs, by frames per second.
median() {
  local cpus=$1
  shift
  for _ in $(seq "$repeat"); do run "$cpus" "$@"; done | sort -n | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'
}

echo "decode + replay, 640x480 H.264, $frames frames, core $core, median of $repeat"
read -r fps share < <(median "$core" --video "$work/clip.mp4")
printf '  without --detect:  %8.1f frames/s  (library %4.1f%% of the wall time)\n' "$fps" "$share"

echo "with --detect, $detect_frames frames"
ncpu=$(nproc)
for threads in 1 2 4 8; do
  [ "$threads" -le "$ncpu" ] || break
  read -r fps share < <(median "0-$((threads - 1))" --video "$work/short.mp4" --detect --detect-threads "$threads")
  printf '  %d core(s):          %8.1f frames/s  (library %4.1f%% of the wall time)\n' "$threads" "$fps" "$share"
done

if command -v valgrind > /dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$tool" replay --video "$work/short.mp4" \
    --log /dev/null > /dev/null 2>&1
  callgrind_annotate --inclusive=yes "$work/cg.out" 2> /dev/null > "$work/cg.txt"
  awk -v n="$detect_frames" '
    function count(s) { gsub(",", "", s); return s + 0 }
    /PROGRAM TOTALS/ { total = count($1) }
    /VimoraTagProcess|VimoraTagGetTag/ && !seen[$NF]++ { library += count($1) }
    END { printf "callgrind, %d frames without --detect: %.2f M instructions a frame, library %.2f M\n",
          n, total / n / 1e6, library / n / 1e6 }' "$work/cg.txt"
fi
