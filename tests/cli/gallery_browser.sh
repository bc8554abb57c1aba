#!/usr/bin/env bash
# The gallery page of photos --report as a person sees it, in headless Chromium:
#   gallery_browser.sh SOURCE_DIR DRIVER FFMPEG WORK
# The driver builds a page of four cards from stills made here with ffmpeg;
# the page asks for nothing outside itself, writes nothing to the console and
# holds its cards and pictures; WORK/gallery.png is its screenshot.
# Exits 77 (skipped) when Chromium is not installed.
set -euo pipefail
src=$1
driver=$2
ffmpeg=$3
work=$4
source "$(dirname "$0")/browser_support.sh"

"$ffmpeg" -v error -i "$src/tests/data/photos/basketball1.png" "$work/wide.jpg" || fail "ffmpeg: the landscape still"
"$ffmpeg" -v error -i "$src/tests/data/photos/messi5.jpg" -vf crop=240:342 "$work/tall.jpg" ||
  fail "ffmpeg: the portrait still"
printf 'not a picture\n' > "$work/garbage.jpg"
"$driver" "$work/gallery.html" "$work/wide.jpg" "$work/tall.jpg" "$work/garbage.jpg" || fail "gallery_driver"
if grep -qE '(src|href)="(https?:|//|file:)' "$work/gallery.html"; then fail "the page refers to another file"; fi

render "file://$work/gallery.html" "$work/dom.html" "$work/gallery.png" 1400,1500

if grep -E 'CONSOLE|Uncaught' "$work/chromium.log"; then fail "the page wrote to the console"; fi
cards=$(grep -o '<section class="card"' "$work/dom.html" | wc -l)
[ "$cards" -eq 4 ] || fail "$cards cards for 4 photos"
grep -q '<tr><th>photos</th><td>4</td></tr>' "$work/dom.html" || fail "no photo count in the summary"
# The hostile name is text in the page, not an element.
if grep -q '<b>' "$work/dom.html"; then fail "a file name became markup"; fi
grep -q 'still not decoded' "$work/dom.html" || fail "the broken still is not explained"
pictures=$( (grep -o 'src="data:image/png;base64,' "$work/dom.html" || true) | wc -l)
if "$driver" --built-in 2> /dev/null; then
  # Stills and frames of cards 0, 1 and 3 (not card 3's still, not the failed card's).
  [ "$pictures" -eq 8 ] || fail "$pictures pictures in the page, 8 expected"
fi
echo "gallery: $cards cards, $pictures pictures, no console error; screenshot $work/gallery.png"
