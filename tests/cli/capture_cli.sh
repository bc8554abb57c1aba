#!/usr/bin/env bash
# The loop from a capture to the desk, run on the workstation:
#   capture_cli.sh SOURCE_DIR TOOL WORK
# A replay with log and dump on writes a capture as the phone does (its log
# lines and offline_data/); import turns it into a session, and replay
# --compare lines the new replay up with the capture.
#  1. A session whose persons use none of the fields the dump leaves out
#     (the sample without openEyeScore, decorousScore and faceArea): the
#     imported session replays to the same tags byte for byte, in every
#     logcat format of the capture.
#  2. The sample's people stretch, whose persons use those fields: the
#     differences are named as caused by them.
#  3. Bad input and a capture of two runs.
set -euo pipefail
src=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
# The dumps are large; they go when the test ends.
trap 'rm -rf "$work"/*/dumps' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_in() {  # FILE TEXT
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "missing \"$2\" in $1"; }
}

# Replays SESSION into DIR as a capture (capture.log, dumps/) and imports it.
capture_and_import() {
  local session=$1 dir=$2
  mkdir -p "$dir"
  env vendor.qvVimoraTag.enableLog=1 vendor.qvVimoraTag.enableDump=1 VIMORATAG_DUMP_DIR="$dir/dumps" \
    "$tool" replay "$session" --log "$dir/capture.log" > "$dir/tags.jsonl" 2> "$dir/replay.err" ||
    fail "the capture replay of $session"
  [ -d "$dir/dumps/offline_data" ] && [ -d "$dir/dumps/dump_img" ] || fail "the dump folders were not created"
  "$tool" import "$dir/capture.log" --dumps "$dir/dumps" -o "$dir/imported.jsonl" 2> "$dir/import.err" ||
    { cat "$dir/import.err" >&2; fail "import of $dir/capture.log"; }
  "$tool" replay "$dir/imported.jsonl" > "$dir/tags2.jsonl" 2> "$dir/replay2.err" || fail "replay of the import"
}

# 1. The beach, people and night stretches (transitions, faces, a dark
#    stretch, a front-camera and a heat-escape frame), without the three fields.
plain=$work/plain
mkdir -p "$plain"
sed -n '1,122p;246,307p' "$src/samples/sample.jsonl" |
  sed -E 's/"(openEyeScore|decorousScore|faceArea)":[^,}]*,?//g; s/,}/}/g' > "$plain/session.jsonl"
if grep -qE 'openEyeScore|decorousScore|faceArea' "$plain/session.jsonl"; then fail "the fields were not removed"; fi
capture_and_import "$plain/session.jsonl" "$plain"
cmp "$plain/tags.jsonl" "$plain/tags2.jsonl" || fail "round trip 1: the imported session gives other tags"
[ "$(wc -l < "$plain/tags.jsonl")" -eq 4 ] || fail "round trip 1: expected 4 tag lines"
expect_in "$plain/import.err" "vimoratag import: 180 frames, 4 tag requests, 0 resets"
expect_in "$plain/import.err" "heat escape unknown on 1 front-camera frames"
# The persons have faces: import names the fields it sets to 0, even where they were 0.
expect_in "$plain/import.err" "not in the capture, set to 0: openEyeScore on 56 frames, decorousScore on 60 frames, faceArea on 60 frames"
"$tool" replay "$plain/imported.jsonl" --compare "$plain/capture.log" > /dev/null 2> "$plain/compare.err" ||
  { cat "$plain/compare.err" >&2; fail "round trip 1: --compare reports differences"; }
expect_in "$plain/compare.err" "frames 180 of 180 match (score lines), tag requests 4 of 4 match (tag summary lines)"

# The same capture in logcat's formats, with lines of other tags between:
# the same session.
for format in brief time threadtime; do
  case $format in
    brief) prefix='\1\/VimoraTag( 4242): ' ;;
    time) prefix='12-22 19:41:09.123 \1\/VimoraTag( 4242): ' ;;
    threadtime) prefix='12-22 19:41:09.123  4242  4250 \1 VimoraTag: ' ;;
  esac
  sed -E "s/^([DIWE])\/VimoraTag: /$prefix/; 100s/^/12-22 19:41:09.100  1000  1001 I CameraHal: preview started\n/" \
    "$plain/capture.log" > "$plain/capture.$format.log"
  "$tool" import "$plain/capture.$format.log" --dumps "$plain/dumps" -o "$plain/imported.$format.jsonl" \
    2> "$plain/import.$format.err" || { cat "$plain/import.$format.err" >&2; fail "import of the $format capture"; }
  cmp "$plain/imported.jsonl" "$plain/imported.$format.jsonl" || fail "the $format capture gives another session"
  expect_in "$plain/import.$format.err" "skipped 1 lines of other tags"
done

# 2. The people stretch with the fields the dump leaves out.
faces=$work/faces
mkdir -p "$faces"
sed -n '62,122p' "$src/samples/sample.jsonl" > "$faces/session.jsonl"
capture_and_import "$faces/session.jsonl" "$faces"
if cmp -s "$faces/tags.jsonl" "$faces/tags2.jsonl"; then fail "round trip 2: the tags should differ"; fi
expect_in "$faces/import.err" "openEyeScore on 56 frames, decorousScore on 60 frames, faceArea on 60 frames"
rc=0
"$tool" replay "$faces/imported.jsonl" --compare "$faces/capture.log" > /dev/null 2> "$faces/compare.err" || rc=$?
[ "$rc" -eq 1 ] || fail "round trip 2: --compare exits $rc, expected 1"
expect_in "$faces/compare.err" "frames 0 of 60 match (score lines), tag requests 0 of 1 match (tag summary lines)"
expect_in "$faces/compare.err" "  frame 60 (capture line "
expect_in "$faces/compare.err" "): faceScore: replay 0.000000, capture 79.000000; likely cause: openEyeScore, decorousScore and faceArea are not in the capture (the dump does not print them); the frame has 1 person(s) with a face"
expect_in "$faces/compare.err" "request #1 (id 2) (capture line "
expect_in "$faces/compare.err" "score result: replay "
expect_in "$faces/compare.err" "likely cause: openEyeScore, decorousScore and faceArea are not in the capture (the dump does not print them); frames of its window have persons with a face"

# The report of the capture, with its thumbnails from the dump folder.
"$tool" report --capture "$plain/capture.log" --dumps "$plain/dumps" -o "$plain/report.html" 2> "$plain/report.err" ||
  fail "report of the capture"
[ "$(grep -o '<section class="card"' "$plain/report.html" | wc -l)" -eq 4 ] || fail "the capture report has no 4 cards"
if grep -q '"timesKnown":false' "$plain/report.html"; then fail "the capture report lost the frame times"; fi

# 3. Bad input: CAPTURE:LINE: problem, exit 2.
bad=$work/bad
mkdir -p "$bad"
line=$(grep -m 1 -n 'OfflineParams:person_id' "$plain/capture.log" | cut -d: -f1)
sed "${line}s/person_smileScore: .*/person_smileScore: 0.8/" "$plain/capture.log" > "$bad/truncated.log"
rc=0
"$tool" import "$bad/truncated.log" -o "$bad/out.jsonl" 2> "$bad/truncated.err" || rc=$?
[ "$rc" -eq 2 ] || fail "a truncated person line exits $rc, expected 2"
expect_in "$bad/truncated.err" "vimoratag import: $bad/truncated.log:$line: truncated or malformed person line (column "
sed "${line}d" "$plain/capture.log" > "$bad/missing.log"
rc=0
"$tool" import "$bad/missing.log" -o "$bad/out.jsonl" 2> "$bad/missing.err" || rc=$?
[ "$rc" -eq 2 ] || fail "a frame line without its person line exits $rc, expected 2"
expect_in "$bad/missing.err" ": frame line without its person lines: it announces 1, the capture holds 0"
grep -v OfflineParams "$plain/capture.log" > "$bad/nodump.log"
rc=0
"$tool" import "$bad/nodump.log" -o "$bad/out.jsonl" 2> "$bad/nodump.err" || rc=$?
[ "$rc" -eq 2 ] || fail "a capture without dump lines exits $rc, expected 2"
expect_in "$bad/nodump.err" "holds no frame lines of dump mode"

# Two runs in one capture: two sessions; the second run's frames took the
# frame numbers (and image files) of the first.
cat "$plain/capture.log" "$plain/capture.log" > "$bad/two.log"
"$tool" import "$bad/two.log" --dumps "$plain/dumps" -o "$plain/two.jsonl" 2> "$bad/two.err" || fail "import of two runs"
expect_in "$bad/two.err" "-> $plain/two-1.jsonl"
expect_in "$bad/two.err" "-> $plain/two-2.jsonl"
expect_in "$bad/two.err" "180 frames without an image, replayed with a grey one: 0 too large for the 640x480 dump buffer, 0 missing files, 0 wrong-sized files, 180 frame numbers used twice, 0 without --dumps"
cmp "$plain/two-2.jsonl" "$plain/imported.jsonl" || fail "the second run's session differs from the single run's"
rc=0
"$tool" replay "$plain/imported.jsonl" --compare "$bad/two.log" > /dev/null 2> "$bad/runs.err" || rc=$?
[ "$rc" -eq 2 ] || fail "--compare with a capture of two runs exits $rc, expected 2"
expect_in "$bad/runs.err" "holds 2 runs; choose one with --run N"
"$tool" replay "$plain/imported.jsonl" --compare "$bad/two.log" --run 2 > /dev/null 2> "$bad/run2.err" ||
  fail "--compare --run 2"
# Frames without their own image: a missing and a wrong-sized file, and
# frames larger than the dump's 640x480 buffer (it writes no file for them).
cp -r "$plain/dumps/offline_data" "$bad/offline_data"
rm "$bad/offline_data/3.raw"
head -c 1000 "$plain/dumps/offline_data/4.raw" > "$bad/offline_data/4.raw"
"$tool" import "$plain/capture.log" --dumps "$bad" -o "$bad/gaps.jsonl" 2> "$bad/gaps.err" || fail "import with gaps"
expect_in "$bad/gaps.err" "2 frames without an image, replayed with a grey one: 0 too large for the 640x480 dump buffer, 1 missing files, 1 wrong-sized files, 0 frame numbers used twice, 0 without --dumps"
grep -m 4 '"frame"' "$bad/gaps.jsonl" | tail -n 1 | grep -qF '"data":{"pattern":"solid","y":128}' ||
  fail "the frame without its file gets no grey image"
large=$work/large
mkdir -p "$large"
for i in 0 1; do
  echo "{\"frame\":{\"frameTime\":$((i * 33)),\"frameNumber\":$i,\"image\":{\"w\":1230,\"h\":692,\"stridew\":1230,\"data\":{\"pattern\":\"solid\"}},\"iqa\":{\"clarity\":50}}}"
done > "$large/session.jsonl"
echo '{"tag":{"id":1,"startTimestamp":0,"endTimestamp":33,"captureTimestamp":0}}' >> "$large/session.jsonl"
capture_and_import "$large/session.jsonl" "$large"
cmp "$large/tags.jsonl" "$large/tags2.jsonl" || fail "a uniform image replayed grey gives other tags"
expect_in "$large/import.err" "2 frames without an image, replayed with a grey one: 2 too large for the 640x480 dump buffer"

# A frame the library refuses before its dump is left out of the import; the
# comparison passes over it.
refused=$work/refused
mkdir -p "$refused"
for i in 0 1 2; do
  exposure=$([ "$i" -eq 1 ] && echo -1 || echo 100)
  echo "{\"frame\":{\"exposureTime\":$exposure,\"frameTime\":$((i * 33)),\"frameNumber\":$i,\"image\":{\"w\":640,\"h\":480,\"stridew\":640,\"data\":{\"pattern\":\"checker\"}},\"iqa\":{\"clarity\":50}}}"
done > "$refused/session.jsonl"
echo '{"tag":{"id":1,"startTimestamp":0,"endTimestamp":66,"captureTimestamp":0}}' >> "$refused/session.jsonl"
capture_and_import "$refused/session.jsonl" "$refused"
expect_in "$refused/import.err" "left out: 1 frames and 0 tag requests without their input line"
"$tool" replay "$refused/imported.jsonl" --compare "$refused/capture.log" > /dev/null 2> "$refused/compare.err" ||
  { cat "$refused/compare.err" >&2; fail "--compare over a refused frame"; }
expect_in "$refused/compare.err" "frames 2 of 2 match (score lines), tag requests 1 of 1 match"

# The dump folders are made only with the dump switch on, and a folder that
# cannot be made stops the replay (exit 1).
VIMORATAG_DUMP_DIR="$work/nodump" "$tool" replay "$large/session.jsonl" > /dev/null 2>&1 || fail "a replay without dump"
[ ! -e "$work/nodump" ] || fail "the dump folders were made without the dump switch"
touch "$work/afile"
rc=0
env vendor.qvVimoraTag.enableDump=1 VIMORATAG_DUMP_DIR="$work/afile" "$tool" replay "$large/session.jsonl" \
  > /dev/null 2> "$bad/dumpdir.err" || rc=$?
[ "$rc" -eq 1 ] || fail "a dump folder that cannot be made exits $rc, expected 1"
expect_in "$bad/dumpdir.err" "vimoratag replay: VIMORATAG_DUMP_DIR: cannot create \"$work/afile/dump_img\""
echo "capture loop: all checks passed"
