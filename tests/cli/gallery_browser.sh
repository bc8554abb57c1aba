#!/usr/bin/env bash
# The gallery page of photos --report as a person sees it, in headless Chromium:
#   gallery_browser.sh SOURCE_DIR DRIVER FFMPEG WORK
# The driver builds a page of four cards from stills made here with ffmpeg;
# the page asks for nothing outside itself, writes nothing to the console and
# holds its cards, pictures and the files not tagged; WORK/gallery.png is its
# screenshot. Then a page of 200 cards: under 60 KB a card, all of it loaded
# (its opening time is printed; WORK/gallery-200.png is its screenshot).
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
pictures=$( (grep -o 'loading="lazy" decoding="async" src="data:image/jpeg;base64,' "$work/dom.html" || true) | wc -l)
if "$driver" --built-in 2> /dev/null; then
  # Stills and frames of cards 0, 1 and 3 (not card 3's still, not the failed card's).
  [ "$pictures" -eq 8 ] || fail "$pictures pictures in the page, 8 expected"
fi
grep -q '<td>yes: <a href="#photo-0">#0 ' "$work/dom.html" || fail "the repeat does not name the earlier photo"
grep -q '<p class="warn">The shutter.s frame is not among the frames the library kept' "$work/dom.html" ||
  fail "no warning of the unseen shutter frame"
grep -q '<section id="problems"><h2>Skipped and faulty files</h2>' "$work/dom.html" || fail "no section of files not tagged"
grep -q "<tr><td>/sdcard/DCIM/caf$(printf '\xef\xbf\xbd').MP.jpg</td><td><span class=\"failed\">faulty</span>" "$work/dom.html" ||
  fail "the Latin-1 name is not shown with U+FFFD"
if grep -q '<i>' "$work/dom.html"; then fail "a skipped file's name became markup"; fi
echo "gallery: $cards cards, $pictures pictures, no console error; screenshot $work/gallery.png"

# ---- 200 cards: the page is all a gallery needs (no file beside it)
"$driver" --many 200 "$work/many.html" "$work/wide.jpg" "$work/tall.jpg" || fail "gallery_driver --many"
bytes=$(stat -c %s "$work/many.html")
per_card=$((bytes / 200))
[ "$per_card" -lt 61440 ] || fail "$per_card bytes a card, 60 KB at most"
start=$(date +%s%N)
render "file://$work/many.html" "$work/many-dom.html" "$work/gallery-200.png" 1400,1500
elapsed=$((($(date +%s%N) - start) / 1000000))
if grep -E 'CONSOLE|Uncaught' "$work/chromium.log"; then fail "the page of 200 wrote to the console"; fi
cards=$(grep -o '<section class="card"' "$work/many-dom.html" | wc -l)
[ "$cards" -eq 200 ] || fail "$cards of 200 cards in the page"
grep -q '<section class="card" id="photo-199">' "$work/many-dom.html" || fail "the last card is missing"
# Opening it twice (the DOM, then the screenshot), Chromium's start included; measured, not a limit.
echo "gallery of 200: $bytes bytes, $per_card a card; DOM and screenshot in $elapsed ms; screenshot $work/gallery-200.png"
