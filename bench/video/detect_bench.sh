#!/usr/bin/env bash
# The detectors of --detect on real footage: OpenCV's example clips of
# Debian's opencv-doc (installed here with apt-get when missing: it is large
# and only this benchmark needs it) and vtest.avi scaled to 1920x1080, which
# the tool scales by the size rule.
#   bench/video/detect_bench.sh [BUILD_DIR]
#     REPEAT=3 CORE=2 FRAMES=120 FRAMES_1080=48 THREADS=4 PHOTOS=50 CADENCES="2 3 4 6"
#     AGREE_CLIPS="vtest Megamind tree" (the whole clips compared in part 2)
#     BEFORE=BUILD_DIR of the commit before --detect-mode (optional: its replay
#     timed beside full and fast) CALLGRIND=1 (instruction counts, slow)
# 1. Per clip, pinned to CORE: each detector's thread CPU time on FRAMES frames
#    (vimoratag_detect_bench; median of REPEAT), its frames per CPU-second and
#    share, the queue's CPU time per frame in both modes, and the whole
#    replay's (decoding, detection and library) with and without --detect.
# 2. The fast mode against the full mode on the whole clips and on PHOTOS
#    moving photos (still + .MOV pairs) cut from them, on THREADS threads:
#    tests/cli/detect_agreement.py's figures; and the full mode against its
#    own frame before.
# 3. photos --detect on two photos on every core: CPU time over wall time.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tool=$build/tools/vimoratag
bench=$build/tools/vimoratag_detect_bench
src=$(cd "$(dirname "$0")/../.." && pwd)
repeat=${REPEAT:-3}
core=${CORE:-2}
frames=${FRAMES:-120}
frames_1080=${FRAMES_1080:-48}
threads=${THREADS:-4}
photos=${PHOTOS:-50}
cadences=${CADENCES:-2 3 4 6}
data=/usr/share/doc/opencv-doc/examples/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$data/vtest.avi" ]; then
  echo "installing opencv-doc for its example clips (apt-get, as root)"
  DEBIAN_FRONTEND=noninteractive apt-get install -y opencv-doc > /dev/null
fi
x264=(-an -c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p)
for name in vtest Megamind tree; do
  ffmpeg -v error -nostdin -y -i "$data/$name.avi" "${x264[@]}" "$work/$name.mp4"
done
ffmpeg -v error -nostdin -y -i "$data/vtest.avi" -vf scale=1920:1080 "${x264[@]}" "$work/vtest1080.mp4"

# "key value" lines: the median over REPEAT runs of each value.
median_runs() {
  for _ in $(seq "$repeat"); do "$@"; done > "$work/runs.txt"
  for key in $(awk '!seen[$1]++ { print $1 }' "$work/runs.txt"); do
    awk -v k="$key" '$1 == k { print $2 }' "$work/runs.txt" | sort -n |
      awk -v k="$key" '{ a[NR] = $1 } END { print k, a[int((NR + 1) / 2)] }'
  done
}

# CPU seconds (user + system) of one pinned command.
cpu_of() {
  /usr/bin/time -f "%U %S" -o "$work/time.txt" taskset -c "$core" "$@" > /dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/time.txt"
}

echo "== 1. one pinned core (taskset -c $core), median of $repeat runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for clip in vtest Megamind tree vtest1080; do
  n=$frames
  [ "$clip" != vtest1080 ] || n=$frames_1080
  median_runs taskset -c "$core" "$bench" "$work/$clip.mp4" --frames "$n" > "$work/$clip.bench"
  ffmpeg -v error -nostdin -y -i "$work/$clip.mp4" -frames:v "$n" -c copy "$work/$clip-cut.mp4"
  for mode in none full fast; do
    args=()
    [ "$mode" = none ] || args=(--detect --detect-mode "$mode" --detect-threads 1)
    for _ in $(seq "$repeat"); do cpu_of "$tool" replay --video "$work/$clip-cut.mp4" "${args[@]}" --log /dev/null; done |
      sort -n | awk -v m="$mode" '{ a[NR] = $1 } END { print "replay_" m, a[int((NR + 1) / 2)] }' >> "$work/$clip.bench"
  done
  if [ -n "${BEFORE:-}" ]; then
    for _ in $(seq "$repeat"); do
      cpu_of "$BEFORE/tools/vimoratag" replay --video "$work/$clip-cut.mp4" --detect --detect-threads 1 --log /dev/null
    done | sort -n | awk '{ a[NR] = $1 } END { print "replay_before", a[int((NR + 1) / 2)] }' >> "$work/$clip.bench"
  fi
  awk -v clip="$clip" '
    { v[$1] = $2 }
    /^size/ { size = $2 }
    /^frames/ { n = $2 }
    END {
      printf "\n%s, %s, %d frames\n", clip, size, n
      printf "| detector | CPU s | frames per CPU-second | share of the detectors |\n|---|---:|---:|---:|\n"
      split("faces eyes smiles cats people measures equalise", parts, " ")
      for (i = 1; i <= 7; i++) {
        t = v["detector_" parts[i]]
        printf "| %s | %.3f | %s | %.1f %% |\n", parts[i], t, (t > 0 ? sprintf("%.1f", n / t) : "-"), 100 * t / v["detectors_cpu"]
      }
      printf "| all detectors (full mode) | %.3f | %.2f | |\n", v["detectors_cpu"], n / v["detectors_cpu"]
      printf "| decoding (the rest of the pipeline) | %.3f | %.1f | |\n", v["decode_cpu"], n / v["decode_cpu"]
      printf "queue on one thread: full %.2f, fast %.2f frames per CPU-second (%.1fx)\n",
             n / v["full_cpu"], n / v["fast_cpu"], v["full_cpu"] / v["fast_cpu"]
      printf "whole replay on one thread: without --detect %.1f, full %.2f, fast %.2f frames per CPU-second (%.1fx)",
             n / v["replay_none"], n / v["replay_full"], n / v["replay_fast"], v["replay_full"] / v["replay_fast"]
      if ("replay_before" in v) printf "; before %.2f", n / v["replay_before"]
      printf "\n"
    }' "$work/$clip.bench"
done

echo
echo "== cadence against agreement (vtest, $frames frames, the detection queue alone)"
cadence_args=()
for k in $cadences; do cadence_args+=(--cadence "$k"); done
taskset -c "$core" "$bench" "$work/vtest.mp4" --frames "$frames" --only full "${cadence_args[@]}" 2> /dev/null |
  awk -v n="$frames" '/^full_cpu/ { full = $2 }
    /^cadence[0-9]+_cpu/ { k = $1; sub("_cpu", "", k); sub("cadence", "", k); cpu[k] = $2 }
    /^cadence[0-9]+_agreement/ { k = $1; sub("_agreement", "", k); sub("cadence", "", k)
      printf "cadence %s: %.1fx, full boxes matched %.3f, fast boxes matched %.3f, person count %.3f\n",
             k, full / cpu[k], $2 / $3, $4 / $5, $6 / n }'

echo
echo "== 2. fast against full, $threads threads"
python3 - "$tool" "$work" "$threads" "$photos" "$src/tests/cli" "${AGREE_CLIPS:-vtest Megamind tree}" << 'PY'
import os, subprocess, sys
tool, work, threads, count, helpers, clips = sys.argv[1:7]
sys.path.insert(0, helpers)
from detect_agreement import Agreement, result_lines, session_frames

def replay(clip, mode):
    folder = os.path.join(work, "agree", os.path.basename(clip), mode)
    os.makedirs(folder, exist_ok=True)
    out = subprocess.run([tool, "replay", "--video", clip, "--detect", "--detect-mode", mode, "--detect-threads",
                          threads, "--log", os.devnull, "--save-session", os.path.join(folder, "run.jsonl")],
                         capture_output=True, text=True, check=True).stdout
    frames = session_frames(os.path.join(folder, "run.jsonl"))
    os.remove(os.path.join(folder, "run.nv12"))
    return out, frames

# The photos: clips of 30 frames spread over each source, a still of the
# middle frame beside each, so the photos share the sources as 25, 15 and 10.
photos = os.path.join(work, "photos")
os.makedirs(photos, exist_ok=True)
counts = {"vtest": 795, "Megamind": 270, "tree": 444}
shares = {"vtest": int(count) // 2, "Megamind": int(count) * 3 // 10}
shares["tree"] = int(count) - shares["vtest"] - shares["Megamind"]
made = 0
for name, share in shares.items():
    for i in range(share):
        first = i * (counts[name] - 30) // max(share - 1, 1)
        base = os.path.join(photos, f"P{made:03d}_{name}")
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", os.path.join(work, name + ".mp4"), "-vf",
                        f"select='between(n,{first},{first + 29})',setpts=N/FRAME_RATE/TB", "-frames:v", "30",
                        "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                        base + ".MOV"], check=True)
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", "1", "-i", base + ".MOV", "-frames:v", "1",
                        base + ".JPG"], check=True)
        made += 1

total = Agreement()
for name in clips.split():
    clip = os.path.join(work, name + ".mp4")
    full_out, full_frames = replay(clip, "full")
    fast_out, fast_frames = replay(clip, "fast")
    one = Agreement()
    for a in (one, total):
        a.add_frames(full_frames, fast_frames)
        a.add_tags(result_lines(full_out), result_lines(fast_out))
    print(f"-- {name}.avi\n{one.report()}")
    # The full mode against itself one frame later: how far its detections
    # move from one frame to the next on their own.
    own = Agreement()
    own.add_frames(full_frames[1:], full_frames[:-1])
    figures = own.figures()
    print(f"full mode against its frame before: boxes matched {figures['full boxes matched by fast']:.3f} and "
          f"{figures['fast boxes matched by full']:.3f}, person count {figures['frames with the same person count']:.3f}")
runs = {}
for mode in ("full", "fast"):
    session = os.path.join(work, f"photos-{mode}.jsonl")
    runs[mode] = subprocess.run([tool, "photos", photos, "--detect", "--detect-mode", mode, "--threads", threads,
                                 "--save-session", session], capture_output=True, text=True, check=True).stdout
    runs[mode + "_frames"] = session_frames(session)
one = Agreement()
for a in (one, total):
    a.add_frames(runs["full_frames"], runs["fast_frames"])
    a.add_tags(result_lines(runs["full"]), result_lines(runs["fast"]))
print(f"-- {made} moving photos\n{one.report()}")
print(f"-- all pooled\n{total.report()}")
PY

echo
echo "== 3. photos --detect on two photos, $(nproc) threads (not pinned)"
mkdir -p "$work/two"
cp "$work"/photos/P000_* "$work"/photos/P001_* "$work/two/"
for mode in full fast; do
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$tool" photos "$work/two" --detect --detect-mode "$mode" > /dev/null 2>&1
  awk -v m="$mode" -v c="$(nproc)" '{ printf "%s: %.2f s wall, %.2f s CPU, %.1f cores busy of %d\n", m, $1, $2 + $3, ($2 + $3) / $1, c }' "$work/time.txt"
done
if [ -n "${BEFORE:-}" ]; then
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$BEFORE/tools/vimoratag" photos "$work/two" --detect > /dev/null 2>&1
  awk -v c="$(nproc)" '{ printf "before: %.2f s wall, %.2f s CPU, %.1f cores busy of %d\n", $1, $2 + $3, ($2 + $3) / $1, c }' "$work/time.txt"
fi

if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind > /dev/null; then
  echo
  echo "== instructions per frame (callgrind, vtest, 24 frames, the queue on one thread, less decoding and start)"
  for mode in none full fast; do
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.$mode" "$bench" "$work/vtest.mp4" --frames 24 \
      --only "$mode" > /dev/null 2>&1
    callgrind_annotate "$work/cg.$mode" 2> /dev/null | awk -v m="$mode" '/PROGRAM TOTALS/ { gsub(",", "", $1); print m, $1 }'
  done | awk '{ v[$1] = $2 } END { printf "full %.1f M, fast %.1f M instructions a frame (%.1fx)\n",
    (v["full"] - v["none"]) / 24e6, (v["fast"] - v["none"]) / 24e6, (v["full"] - v["none"]) / (v["fast"] - v["none"]) }'
fi
