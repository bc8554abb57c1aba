#!/usr/bin/env bash
# vimoratag photos --export-best on the moving photos of make_moving_photos.py:
# each best frame at the clip's own upright size (not --size's), its EXIF
# the still's with the capture time moved to the frame and the orientation
# upright, never over a file that is there; and --report's cards: the
# capture date, the clip's own size, the earlier photo a repeat repeats and
# the files not tagged.
#   photos_export_cli.sh SOURCE_DIR TOOL FFMPEG WORK
set -euo pipefail
src=$1
tool=$2
ffmpeg=$3
work=$4
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
expect_in() { # FILE TEXT
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "missing \"$2\" in $1"; }
}
facts() { python3 "$src/tests/cli/jpeg_exif.py" read "$1"; }

python3 "$src/tests/cli/make_moving_photos.py" "$ffmpeg" "$src/tests/data/photos" "$work"
good=$work/good

# A still whose EXIF says "turn it" and a shutter 10 ms after its frame's
# time (810 ms; the frame nearest it is at 800 ms), in a copy of PXL_A.
mkdir "$work/turned"
python3 "$src/tests/cli/jpeg_exif.py" turn "$good/PXL_A.MP.jpg" "$work/turned/PXL_T.MP.jpg" \
  "2026:01:02 10:00:00" 000 6
python3 - "$work/turned/PXL_T.MP.jpg" << 'PY'
import sys
path = sys.argv[1]
data = open(path, "rb").read()
assert data.count(b'"200000"') == 1
open(path, "wb").write(data.replace(b'"200000"', b'"810000"'))
PY

# ---- the clip's own size, upright, whatever size the library was given
out=$work/best
"$tool" photos "$good" "$work/turned" --size 160x120 --export-best "$out" > "$work/run.jsonl" 2> "$work/run.err" ||
  { cat "$work/run.err" >&2; fail "photos --export-best"; }
expect_in "$work/run.err" "vimoratag photos: best frames written 7, not overwritten 0, without a best frame 0, failed 0 -> $out"
[ "$(ls "$out" | tr '\n' ' ')" = "IMG_D_best.jpg MVIMG_B_best.jpg PXL_A_best.jpg PXL_E_best.jpg PXL_I_best.jpg PXL_T_best.jpg SAM_C_best.jpg " ] ||
  fail "exported files: $(ls "$out")"
# PXL_E's clip is turned by its display matrix: its frame is upright, 240x320; its still was taken at
# 10:00:10.500, 500 ms into the clip, and the best frame is the one at 467 ms.
[ "$(facts "$out/PXL_E_best.jpg")" = "240x320 orientation=1 time=2026:01:02 10:00:10.467 thumbnail=no" ] ||
  fail "turned clip: $(facts "$out/PXL_E_best.jpg")"
[ "$(facts "$out/PXL_A_best.jpg")" = "320x240 orientation=1 time=2026:01:02 10:00:00.000 thumbnail=no" ] ||
  fail "motion photo: $(facts "$out/PXL_A_best.jpg")"
# The still said orientation 6; the frame's pixels are upright, so its EXIF says 1. The best frame is
# the one at 800 ms, 10 ms before the still: 09:59:59.990.
grep -F '/PXL_T.MP.jpg"' "$work/run.jsonl" | grep -qF '"stillTime":800,"stillSource":"xmp"' || fail "PXL_T's line"
grep -F '/PXL_T.MP.jpg"' "$work/run.jsonl" | grep -qF '"best":{"frame":12,"time":800}' || fail "PXL_T's best frame"
[ "$(facts "$out/PXL_T_best.jpg")" = "320x240 orientation=1 time=2026:01:02 09:59:59.990 thumbnail=no" ] ||
  fail "turned still: $(facts "$out/PXL_T_best.jpg")"
# A pair's still has no EXIF time here: the frame is written without one.
facts "$out/IMG_D_best.jpg" | grep -q '^320x240 ' || fail "pair: $(facts "$out/IMG_D_best.jpg")"

# ---- never over a file that is there, with a message; the others are written
sum_before=$(sha256sum "$out/PXL_A_best.jpg")
rm "$out/PXL_E_best.jpg"
"$tool" photos "$good" --export-best "$out" > /dev/null 2> "$work/again.err" || fail "a second run"
expect_in "$work/again.err" "$good/PXL_A.MP.jpg: warning: --export-best: $out/PXL_A_best.jpg exists; not overwritten"
expect_in "$work/again.err" "vimoratag photos: best frames written 1, not overwritten 5, without a best frame 0, failed 0 -> $out"
[ "$(sha256sum "$out/PXL_A_best.jpg")" = "$sum_before" ] || fail "an existing file was changed"
[ -f "$out/PXL_E_best.jpg" ] || fail "the missing file was not written again"

# ---- a folder that cannot be one stops the run before any photo
touch "$work/a-file"
rc=0
"$tool" photos "$good" --export-best "$work/a-file/sub" > "$work/bad.jsonl" 2> "$work/bad.err" || rc=$?
[ "$rc" = 2 ] || fail "--export-best under a file: exit $rc"
expect_in "$work/bad.err" "vimoratag photos: --export-best $work/a-file/sub: not a folder that can be made"
[ ! -s "$work/bad.jsonl" ] || fail "photos were tagged before the folder was checked"
# A folder named in Latin-1 is bytes like any other name.
latin=$work/best-$(printf 'caf\xe9')
"$tool" photos "$good/PXL_A.MP.jpg" --export-best "$latin" > /dev/null 2> "$work/latin.err" || fail "Latin-1 folder"
[ -f "$latin/PXL_A_best.jpg" ] || fail "no frame in the Latin-1 folder"
expect_in "$work/latin.err" "best frames written 1, not overwritten 0, without a best frame 0, failed 0 -> $work/best-caf\\xe9"

# ---- the cards: capture date, the clip's own size, the repeat's earlier photo, files not tagged
cp "$good/PXL_A.MP.jpg" "$work/turned/PXL_A2.MP.jpg"
"$tool" photos "$good" "$work/turned" --size 160x120 --report "$work/gallery.html" > "$work/report.jsonl" 2> /dev/null ||
  fail "photos --report"
expect_in "$work/gallery.html" "taken 2026-01-02 10:00:00 &middot; clip 320x240, analysed at 160x120"
# PXL_A2 is PXL_A again; it is moved after the photos of its time and repeats PXL_A (photo 0).
a2=$(grep -F '/PXL_A2.MP.jpg"' "$work/report.jsonl" | sed 's/^{"event":"photo","id":\([0-9]*\),.*/\1/')
[[ $(grep -F '/PXL_A2.MP.jpg"' "$work/report.jsonl") == *'"simResult":1'* ]] || fail "PXL_A2 is no repeat"
sed -n "s/.*<section class=\"card\" id=\"photo-$a2\">\(.*\)/\1/p" "$work/gallery.html" |
  grep -qF "<td>yes: <a href=\"#photo-0\">#0 $good/PXL_A.MP.jpg</a></td>" || fail "PXL_A2 does not name PXL_A"
expect_in "$work/gallery.html" "<tr><td>$good/plain.jpg</td><td>skipped</td><td>not a moving photo (no video in its XMP, trailer or after the still)</td></tr>"
# A path that is not there is a faulty row of its own, its name apart from its reason.
"$tool" photos "$good/PXL_A.MP.jpg" "$work/missing.jpg" --report "$work/missing.html" > /dev/null 2>&1 || true
expect_in "$work/missing.html" "<tr><td>$work/missing.jpg</td><td><span class=\"failed\">faulty</span></td><td>no such file or folder</td></tr>"
echo "photos --export-best: 7 frames at the clip's size with moved EXIF times; gallery cards checked"
