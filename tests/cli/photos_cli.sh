#!/usr/bin/env bash
# vimoratag photos on moving photos built here (make_moving_photos.py): each
# form and each shutter source, overlapping and missing capture times, a
# turned clip, a pair, the faulty files of each kind, a plain JPEG skipped;
# the thread count, --separate, the saved sessions, the gallery page and a
# HEIC motion photo (where libheif can write one); and replay --video of the
# turned clip.
#   photos_cli.sh SOURCE_DIR TOOL FFMPEG WORK DETECT(ON|OFF) MAKE_HEIC_STILL|none
set -euo pipefail
src=$1
tool=$2
ffmpeg=$3
work=$4
detect=$5
heic_tool=$6
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_in() { # FILE TEXT
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "missing \"$2\" in $1"; }
}
expect_rc() { # GOT EXPECTED WHAT
  [ "$1" = "$2" ] || fail "$3: exit code $1, expected $2"
}
# The line of photo FILE (a name) in OUT.
line_of() {
  grep -F "/$2\"" "$1" || fail "no line for $2 in $1"
}

python3 "$src/tests/cli/make_moving_photos.py" "$ffmpeg" "$src/tests/data/photos" "$work"
good=$work/good
bad=$work/bad
t0=1767348000000 # 2026:01:02 10:00:00, the first photo's capture time

# ---- every form, in capture order; the faulty files named, the run goes on
rc=0
"$tool" photos "$good" "$bad" "$work/missing.jpg" > "$work/all.jsonl" 2> "$work/all.err" || rc=$?
expect_rc "$rc" 2 "faulty photos"
expect_in "$work/all.err" "$bad/PXL_F.MP.jpg: the Container:Directory's items from item 2 on need more than the"
expect_in "$work/all.err" "$bad/PXL_J.MP.jpg: the Container:Directory has 2 MotionPhoto items"
expect_in "$work/all.err" "$bad/SAM_H.jpg: the MotionPhoto_Data marker at byte"
expect_in "$work/all.err" "is not followed by a video (no ftyp box)"
expect_in "$work/all.err" "$bad/MVIMG_G.jpg: cannot open video at byte"
expect_in "$work/all.err" "vimoratag photos: $work/missing.jpg: no such file or folder"
expect_in "$work/all.err" "vimoratag photos: $bad/MVIMG_G.jpg: cannot open video at byte"
expect_in "$work/all.err" "vimoratag photos: photos tagged 6, skipped 2 (not moving photos), faulty 5; frames 90, refused 0 (-1); tag requests 6, failed 0; dropped 0 (undecodable); clips moved after the previous: 1 overlapping, 1 without a capture time"
[ "$(wc -l < "$work/all.jsonl")" = 6 ] || fail "6 photo lines expected"
a=$(line_of "$work/all.jsonl" PXL_A.MP.jpg)
[[ $a == '{"event":"photo","id":0,"file":"'"$good"'/PXL_A.MP.jpg","format":"motion-photo","found":"xmp","size":"320x240","frames":15,"stillTime":200,"stillSource":"xmp","ret":0,"scoreResult":'* ]] ||
  fail "motion photo line: $a"
[[ $a == *',"clipScene":{"id":'*',"themeScene":{"id":'*'},"best":{"frame":'*',"time":'*'}}' ]] || fail "tag fields and best: $a"
[[ $(line_of "$work/all.jsonl" IMG_D.JPG) == '{"event":"photo","id":1,"file":"'"$good"'/pairs/IMG_D.JPG","format":"pair","found":"pair","size":"320x240","frames":15,"stillTime":467,"stillSource":"middle",'* ]] ||
  fail "pair line"
[[ $(line_of "$work/all.jsonl" MVIMG_B.jpg) == *'"id":2,'*'"format":"microvideo","found":"xmp",'*'"stillTime":467,"stillSource":"middle",'* ]] ||
  fail "microvideo line (written with GCamera:, timestamp -1)"
[[ $(line_of "$work/all.jsonl" PXL_E.MP.jpg) == *'"id":3,'*'"format":"motion-photo","found":"xmp","size":"240x320","frames":15,"stillTime":467,"stillSource":"xmp",'* ]] ||
  fail "turned clip line"
[[ $(line_of "$work/all.jsonl" PXL_I.MP.jpg) == *'"id":4,'*'"format":"motion-photo","found":"xmp","size":"320x240","frames":15,"stillTime":467,"stillSource":"middle",'* ]] ||
  fail "three items line"
# Without a capture time: after the timed ones, by name (the faulty MVIMG_G took id 5).
[[ $(line_of "$work/all.jsonl" SAM_C.jpg) == *'"id":6,'*'"format":"trailer","found":"sef",'*'"stillSource":"middle",'* ]] ||
  fail "trailer line"
if grep -q plain.jpg "$work/all.jsonl"; then fail "the plain JPEG was tagged"; fi

# ---- the good folder alone: exit 0; the same lines whatever the threads
"$tool" photos "$good" --threads 1 > "$work/t1.jsonl" 2> "$work/t1.err" || fail "one thread"
"$tool" photos "$good" --threads 5 --log "$work/photos.log" > "$work/t5.jsonl" 2> "$work/t5.err" || fail "five threads"
cmp "$work/t1.jsonl" "$work/t5.jsonl" || fail "the output depends on the thread count"
expect_in "$work/photos.log" "Enter VimoraTagGetTag"
if grep -q VimoraTag "$work/t5.err"; then fail "library lines on standard error with --log"; fi
expect_in "$work/t1.err" "photos tagged 6, skipped 2 (not moving photos), faulty 0;"
[[ $(line_of "$work/t1.jsonl" SAM_C.jpg) == *'"id":5,'* ]] || fail "trailer id without the faulty folder"
# The progress line: not in a log of standard error unless asked.
if grep -q "^photos: " "$work/t1.err"; then fail "progress lines off a terminal"; fi
"$tool" photos "$good" --threads 1 --progress > /dev/null 2> "$work/progress.err" || fail "--progress"
expect_in "$work/progress.err" "photos: 0 of 6 photos, 0 frames"

# ---- the further shapes: each tagged, and how its video was found
shapes=$work/shapes
rc=0
"$tool" photos "$shapes" --verbose --report "$work/shapes.html" > "$work/shapes.jsonl" 2> "$work/shapes.err" || rc=$?
expect_rc "$rc" 0 "the shapes"
shape() { # NAME FORMAT FOUND FRAMES: the line of NAME says so
  [[ $(line_of "$work/shapes.jsonl" "$1") == *'"format":"'"$2"'","found":"'"$3"'",'*'"frames":'"$4"','* ]] ||
    fail "$1: expected $2 found by $3 with $4 frames: $(line_of "$work/shapes.jsonl" "$1")"
}
shape SAM_S.jpg trailer sef 15            # the SEF directory, its XMP's item of length 0 aside
shape APP_N.jpg appended scan 15          # no XMP, a video after the still
shape APP_TWO.jpg appended scan 15        # a preview of 5 frames, then the whole clip
shape PXL_T.MP.jpg motion-photo scan 15   # the directory's video pushed back by a trailer
shape MVIMG_T.jpg microvideo xmp 15       # the offset counts the trailer too
shape PXL_GB.MP.jpg motion-photo xmp 15   # a gain map between the still and the video
shape PXL_NS.MP.jpg motion-photo xmp 15   # the item namespace under another prefix
shape PXL_BAD.MP.jpg appended scan 15     # an XMP that is not well-formed
shape PXL_CUT.MP.jpg appended scan 15     # an XMP cut short
shape PXL_LEN.MP.jpg appended scan 15     # an APP1 length one too long
shape PXL_FLAG.MP.jpg appended scan 15    # the MotionPhoto flag without a directory
shape IMG_P.jpg pair pair 15              # an export's still + .MP4
shape PXL_K.MP.jpg motion-photo xmp 15    # inside a linked folder
shape IMG_4002.JPG pair pair 15           # a still and a .MOV of its stem, no identifiers
# A still and a movie of other names, paired by their content identifier;
# the shutter at the movie's still-image time (0.6 s).
[[ $(line_of "$work/shapes.jsonl" IMG_4001.JPG) == *'"format":"pair","found":"pair","size":"320x240","frames":15,"stillTime":600,"stillSource":"movie",'* ]] ||
  fail "the pair by content identifier: $(line_of "$work/shapes.jsonl" IMG_4001.JPG)"
if grep -q "IMG_E4001.MOV: skipped" "$work/shapes.err"; then fail "the identified movie was skipped"; fi
for name in PXL_BAD.MP.jpg PXL_CUT.MP.jpg PXL_LEN.MP.jpg PXL_FLAG.MP.jpg; do
  expect_in "$work/shapes.err" "$shapes/$name: warning: the XMP is not well-formed; video found by scan"
done
expect_in "$work/shapes.err" "$shapes/empty.jpg: skipped: an empty file"
expect_in "$work/shapes.err" "$shapes/linked/deeper/loop: skipped: a folder searched already (a symbolic link back to it)"
expect_in "$work/shapes.err" "photos tagged 17, skipped 2 (not moving photos), faulty 0;"
[ "$(grep -c PXL_K.MP.jpg "$work/shapes.jsonl")" = 1 ] || fail "the linked folder's photo is read once"
# The shutter at 0.2 s of 150 frames: not among the newest 120 the library keeps.
[[ $(line_of "$work/shapes.jsonl" PXL_L.MP.jpg) == *'"frames":150,"stillTime":200,"stillSource":"xmp","shutterInWindow":false,"ret":'* ]] ||
  fail "the shutter outside the kept frames"
expect_in "$work/shapes.err" "$shapes/PXL_L.MP.jpg: warning: the shutter's frame is not among the newest 120 frames"
if grep -v PXL_L "$work/shapes.jsonl" | grep -q shutterInWindow; then fail "shutterInWindow on a clip that keeps it"; fi
# A Latin-1 name: the line names it with U+FFFD and its bytes; the run goes on after it.
hex=$(printf '%s/caf\xe9.MP.jpg' "$shapes" | od -An -v -tx1 | tr -d ' \n')
expect_in "$work/shapes.jsonl" '"file":"'"$shapes"'/caf'$'\xef\xbf\xbd''.MP.jpg","fileBytes":"'"$hex"'","format":"motion-photo"'
[ "$(wc -l < "$work/shapes.jsonl")" = 17 ] || fail "17 lines of the shapes"
python3 -c 'import json, sys; [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]' "$work/shapes.jsonl" ||
  fail "a line that is not JSON"
# The gallery names it with U+FFFD, never with the raw byte.
expect_in "$work/shapes.html" 'caf'$'\xef\xbf\xbd''.MP.jpg'
if LC_ALL=C grep -q $'\xe9' "$work/shapes.html"; then fail "a byte of a name that is not UTF-8 in the gallery"; fi
# A pair's movie given alone is named with its reason.
"$tool" photos "$good/pairs/IMG_D.MOV" --verbose > /dev/null 2> "$work/movie.err" || fail "a pair's movie alone"
expect_in "$work/movie.err" "$good/pairs/IMG_D.MOV: skipped: a pair's movie: it is read with its still, which was not given"
# A FIFO of a still's name is refused, not waited on; in a folder it is skipped.
mkdir -p "$work/fifo"
mkfifo "$work/fifo/PXL_Q.MP.jpg"
rc=0
timeout 20 "$tool" photos "$work/fifo/PXL_Q.MP.jpg" > /dev/null 2> "$work/fifo.err" || rc=$?
expect_rc "$rc" 2 "a FIFO given"
expect_in "$work/fifo.err" "$work/fifo/PXL_Q.MP.jpg: cannot read: not a regular file"
timeout 20 "$tool" photos "$work/fifo" --verbose > /dev/null 2> "$work/fifo.err" || fail "a folder with a FIFO"
expect_in "$work/fifo.err" "$work/fifo/PXL_Q.MP.jpg: skipped: not a regular file"
# Without --verbose the skipped files are counted, not named.
"$tool" photos "$shapes/empty.jpg" > /dev/null 2> "$work/quiet.err" || fail "an empty file alone"
if grep -q "skipped:" "$work/quiet.err"; then fail "skipped files named without --verbose"; fi
# A damaged XMP that claims a moving photo, no video in the bytes: faulty.
rc=0
"$tool" photos "$work/faults" > /dev/null 2> "$work/faults.err" || rc=$?
expect_rc "$rc" 2 "a damaged XMP without a video"
expect_in "$work/faults.err" "$work/faults/PXL_Z.MP.jpg: the XMP is not well-formed and no video was found by scan"
# A --report that cannot be written is found before any photo is read.
for report in "$work/no/such/folder/g.html" "$work"; do
  rc=0
  "$tool" photos "$good" --report "$report" > "$work/early.jsonl" 2> "$work/early.err" || rc=$?
  expect_rc "$rc" 2 "--report $report"
  expect_in "$work/early.err" "vimoratag photos: --report \"$report\": cannot write the gallery there: "
  [ ! -s "$work/early.jsonl" ] || fail "photos tagged before --report $report was found unwritable"
done

# ---- one session for the run, on one clock: replayed, the same results
"$tool" photos "$good" --save-session "$work/run.jsonl" > "$work/saved.jsonl" 2> /dev/null || fail "--save-session"
cmp "$work/saved.jsonl" "$work/t1.jsonl" || fail "--save-session changed the results"
# (the session leaves out fields that are 0: the id of photo 0)
expect_in "$work/run.jsonl" '{"tag":{"captureTimestamp":'"$t0"',"endTimestamp":'"$((t0 + 733))"',"startTimestamp":'"$((t0 - 200))"'}}'
# The pair 1 s later would start before the first clip ends: one interval (66 ms) after it.
expect_in "$work/run.jsonl" '"id":1,"startTimestamp":'"$((t0 + 733 + 66))"'}}'
# The microvideo at 10:00:05.250 with its shutter in the middle.
expect_in "$work/run.jsonl" '{"tag":{"captureTimestamp":'"$((t0 + 5250))"','
expect_in "$work/run.jsonl" '"image":{"data":{"frame":45,"video":"run.nv12"},"ds":115200,"h":320,"stridew":240,"w":240}'
"$tool" replay "$work/run.jsonl" > "$work/replayed.jsonl" 2> /dev/null || fail "replay of the saved session"
sed -E 's/^\{"event":"tag","line":[0-9]+,"id":[0-9]+,//; s/\}$//' "$work/replayed.jsonl" > "$work/replayed.fields"
sed -E 's/^.*"stillSource":"[a-z]+",//; s/,"best":.*$//' "$work/t1.jsonl" > "$work/photos.fields"
cmp "$work/replayed.fields" "$work/photos.fields" || fail "the saved session replays to other results"
# The same run saved with FFV1 frames replays to the same lines as the raw session.
"$tool" photos "$good" --save-session "$work/run_ffv1.jsonl" --session-frames ffv1 > /dev/null 2>&1 ||
  fail "--save-session --session-frames ffv1"
expect_in "$work/run_ffv1.jsonl" '"image":{"data":{"crc32":'
"$tool" replay "$work/run_ffv1.jsonl" > "$work/replayed_ffv1.jsonl" 2> /dev/null || fail "replay of the FFV1 session"
cmp "$work/replayed_ffv1.jsonl" "$work/replayed.jsonl" || fail "the FFV1 session replays to other results"

# ---- an analyzer per photo, a session per photo
mkdir -p "$work/sessions"
"$tool" photos "$good" --separate --save-sessions "$work/sessions" > "$work/separate.jsonl" 2> "$work/separate.err" ||
  fail "--separate"
[ "$(wc -l < "$work/separate.jsonl")" = 6 ] || fail "6 lines with --separate"
[ "$(ls "$work/sessions"/*.jsonl | wc -l)" = 6 ] || fail "6 sessions with --save-sessions"
[ -f "$work/sessions/1-IMG_D.jsonl" ] || fail "the pair's session is named by its id and still"
# Each photo on its own: no repeat of an earlier clip.
if grep -q '"simResult":1' "$work/separate.jsonl"; then fail "a repeat across separate analyzers"; fi
grep -q '"simResult":1' "$work/t1.jsonl" || fail "no repeat across the one analyzer's photos"
"$tool" replay "$work/sessions/1-IMG_D.jsonl" > "$work/one.jsonl" 2> /dev/null || fail "replay of one session"
sed -E 's/^\{"event":"tag","line":[0-9]+,"id":[0-9]+,//; s/\}$//' "$work/one.jsonl" > "$work/one.fields"
line_of "$work/separate.jsonl" IMG_D.JPG | sed -E 's/^.*"stillSource":"[a-z]+",//; s/,"best":.*$//' > "$work/one.expected"
cmp "$work/one.fields" "$work/one.expected" || fail "a per-photo session replays to other results"

# ---- the gallery page: a card per tagged photo, nothing outside the page
"$tool" photos "$good" --report "$work/gallery.html" > "$work/report.jsonl" 2> "$work/report.err" || fail "--report"
cmp "$work/report.jsonl" "$work/t1.jsonl" || fail "--report changed the results"
expect_in "$work/report.err" "vimoratag photos: 6 cards -> $work/gallery.html"
[ "$(grep -o '<section class="card"' "$work/gallery.html" | wc -l)" = 6 ] || fail "6 cards in the gallery"
if grep -qE '(src|href)="(https?:|//|file:)' "$work/gallery.html"; then fail "the gallery refers to another file"; fi

# ---- usage errors
for args in "-" "$good --separate --save-session $work/x.jsonl" "$good --save-sessions $work/sessions" \
  "$good --session-frames ffv1" \
  "$good --size 641x480" "$good --threads -1"; do
  rc=0
  # shellcheck disable=SC2086
  "$tool" photos $args > /dev/null 2> "$work/usage.err" || rc=$?
  expect_rc "$rc" 2 "photos $args"
done
rc=0
"$tool" photos - > /dev/null 2> "$work/dash.err" || rc=$?
expect_in "$work/dash.err" "vimoratag photos: - is no moving photo: a moving photo is read from its end"
# A folder without moving photos: nothing tagged, success.
mkdir -p "$work/plain"
cp "$good/plain.jpg" "$work/plain/"
"$tool" photos "$work/plain" > "$work/plain.jsonl" 2> "$work/plain.err" || fail "a folder of plain JPEGs"
expect_in "$work/plain.err" "photos tagged 0, skipped 1 (not moving photos), faulty 0;"
expect_in "$work/plain.err" "vimoratag photos: warning: no moving photo among 1 file"
[ ! -s "$work/plain.jsonl" ] || fail "lines for a plain JPEG"

# ---- a HEIC motion photo (Exiv2 reads its XMP once BMFF is enabled): the
#      video in an mpvd box after the HEIC's boxes, the still's padding its header
if [ "$heic_tool" != none ]; then
  mkdir -p "$work/heic"
  python3 - "$work/clips/a.mp4" "$work/heic.xmp" << 'PY'
import sys
video = open(sys.argv[1], "rb").read()
open(sys.argv[2], "w").write(
    '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
    '<rdf:Description rdf:about="" xmlns:GCamera="http://ns.google.com/photos/1.0/camera/" '
    'xmlns:Container="http://ns.google.com/photos/1.0/container/" '
    'xmlns:Item="http://ns.google.com/photos/1.0/container/item/" GCamera:MotionPhoto="1" '
    'GCamera:MotionPhotoVersion="1" GCamera:MotionPhotoPresentationTimestampUs="600000"><Container:Directory><rdf:Seq>'
    '<rdf:li rdf:parseType="Resource"><Container:Item Item:Mime="image/heic" Item:Semantic="Primary" '
    'Item:Length="0" Item:Padding="8"/></rdf:li><rdf:li rdf:parseType="Resource"><Container:Item '
    f'Item:Mime="video/mp4" Item:Semantic="MotionPhoto" Item:Length="{len(video)}"/></rdf:li></rdf:Seq>'
    "</Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>")
PY
  # x265 keeps an allocation that the leak check of a sanitizer build would report.
  ASAN_OPTIONS=detect_leaks=0 "$heic_tool" "$work/heic/still.heic" 320 240 "$work/heic.xmp" || fail "make_heic_still"
  python3 - "$work/heic/still.heic" "$work/clips/a.mp4" "$work/heic/PXL_H.MP.HEIC" << 'PY'
import struct, sys
still, video = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
open(sys.argv[3], "wb").write(still + struct.pack(">I", 8 + len(video)) + b"mpvd" + video)
PY
  rm "$work/heic/still.heic"
  "$tool" photos "$work/heic" --report "$work/heic.html" > "$work/heic.jsonl" 2> "$work/heic.err" ||
    fail "a HEIC motion photo"
  # The gallery decodes the still from its own bytes, without the video's box.
  if ! grep -q "the gallery shows no stills" "$work/heic.err" && grep -q "still not decoded" "$work/heic.html"; then
    fail "the HEIC still is not in the gallery"
  fi
  expect_in "$work/heic.jsonl" '"file":"'"$work"'/heic/PXL_H.MP.HEIC","format":"motion-photo","found":"xmp","size":"320x240","frames":15,"stillTime":600,"stillSource":"xmp",'
  # A HEIC still without XMP: with the SEF trailer after it, and with the
  # video in an mpvd box (read, but counted as damaged metadata).
  mkdir -p "$work/heic_more"
  : > "$work/empty.xmp"
  ASAN_OPTIONS=detect_leaks=0 "$heic_tool" "$work/bare.heic" 320 240 "$work/empty.xmp" || fail "make_heic_still without XMP"
  python3 - "$work/bare.heic" "$work/clips/a.mp4" "$work/heic_more" << 'PY'
import struct, sys
still, video, out = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3]
def sef(video):
    block = struct.pack("<HHI", 0, 0x0A30, 16) + b"MotionPhoto_Data" + video
    directory = b"SEFH" + struct.pack("<II", 106, 1) + struct.pack("<HHII", 0, 0x0A30, len(block), len(block))
    return block + directory + struct.pack("<I", len(directory)) + b"SEFT"
open(out + "/SAM_HS.HEIC", "wb").write(still + sef(video))
open(out + "/PXL_HM.MP.HEIC", "wb").write(still + struct.pack(">I", 8 + len(video)) + b"mpvd" + video)
PY
  "$tool" photos "$work/heic_more" > "$work/heic_more.jsonl" 2> "$work/heic_more.err" || fail "HEIC stills without XMP"
  expect_in "$work/heic_more.jsonl" '/heic_more/SAM_HS.HEIC","format":"trailer","found":"sef","size":"320x240","frames":15,'
  expect_in "$work/heic_more.jsonl" '/heic_more/PXL_HM.MP.HEIC","format":"motion-photo","found":"scan","size":"320x240","frames":15,'
  expect_in "$work/heic_more.err" "$work/heic_more/PXL_HM.MP.HEIC: warning: the XMP is not well-formed; video found by scan"
fi

# ---- the detectors fill their fields; still independent of the threads
if [ "$detect" = ON ]; then
  "$tool" photos "$good" --detect --threads 1 > "$work/d1.jsonl" 2> /dev/null || fail "--detect"
  "$tool" photos "$good" --detect --threads 3 > "$work/d3.jsonl" 2> /dev/null || fail "--detect, 3 threads"
  cmp "$work/d1.jsonl" "$work/d3.jsonl" || fail "--detect output depends on the thread count"
fi

# ---- replay --video turns the sideways clip upright
"$tool" replay --video "$work/clips/e.mp4" --clip-every 15 --save-session "$work/turned.jsonl" > /dev/null 2>&1 ||
  fail "replay --video of the turned clip"
expect_in "$work/turned.jsonl" '"ds":115200,"h":320,"stridew":240,"w":240}'
"$tool" replay --video "$work/clips/e_upright.mp4" --clip-every 15 --save-session "$work/upright.jsonl" > /dev/null 2>&1 ||
  fail "replay --video of the upright clip"
expect_in "$work/upright.jsonl" '"ds":115200,"h":240,"stridew":320,"w":320}'
# The turned clip's first frame is what the ffmpeg command line shows of it
# (it turns by the display matrix too), up to the scaler's rounding.
"$ffmpeg" -v error -nostdin -i "$work/clips/e.mp4" -frames:v 1 -pix_fmt nv12 -f rawvideo "$work/turned.ffmpeg.nv12"
python3 - "$work/turned.nv12" "$work/turned.ffmpeg.nv12" << 'PY' || fail "the turned frame is not the one ffmpeg shows"
import sys
ours = open(sys.argv[1], "rb").read(240 * 320)
theirs = open(sys.argv[2], "rb").read(240 * 320)
assert len(theirs) == 240 * 320, len(theirs)
diff = [abs(a - b) for a, b in zip(ours, theirs)]
sys.exit(0 if sum(diff) / len(diff) < 4 else 1)
PY
# A clip whose matrix mirrors it left to right: mirrored, not turned half way
# (its first frame is the upright clip's, each row reversed).
"$tool" replay --video "$work/clips/e_mirror.mp4" --clip-every 15 --save-session "$work/mirror.jsonl" > /dev/null 2>&1 ||
  fail "replay --video of the mirrored clip"
expect_in "$work/mirror.jsonl" '"ds":115200,"h":240,"stridew":320,"w":320}'
"$ffmpeg" -v error -nostdin -noautorotate -i "$work/clips/e_upright.mp4" -frames:v 1 -pix_fmt nv12 -f rawvideo \
  "$work/upright.ffmpeg.nv12"
python3 - "$work/mirror.nv12" "$work/upright.ffmpeg.nv12" << 'PY' || fail "the mirrored frame is not the upright one reversed"
import sys
ours = open(sys.argv[1], "rb").read(320 * 240)
upright = open(sys.argv[2], "rb").read(320 * 240)
assert len(upright) == 320 * 240, len(upright)
flipped = b"".join(upright[y * 320:(y + 1) * 320][::-1] for y in range(240))
turned = upright[::-1]
def mean_diff(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)
assert mean_diff(ours, flipped) < 4, mean_diff(ours, flipped)
assert mean_diff(ours, turned) > 4 * mean_diff(ours, flipped) + 4, "a half turn looks the same"
PY
echo "photos_cli: all passed"
