#!/usr/bin/env bash
# The gallery of photos --report at 200 cards (N=...): its bytes, and the time
# headless Chromium takes to open it, as the median of REPEAT runs of a
# screenshot and of a DOM dump, each also less the same run on an empty page
# (Chromium's own start). Fails when opening the page takes more than 5 s.
#   bench/gallery/gallery_bench.sh [BUILD_DIR]   (N=200, REPEAT=5)
# Needs ffmpeg (for the stills) and Chromium, and a build with the gallery
# driver (tests/cli/gallery_driver).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
driver=$build/tests/cli/gallery_driver
src=$(cd "$(dirname "$0")/../.." && pwd)
n=${N:-200}
repeat=${REPEAT:-5}
browser=$(command -v chromium || command -v chromium-browser)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -nostdin -i "$src/tests/data/photos/basketball1.png" "$work/wide.jpg"
ffmpeg -v error -nostdin -i "$src/tests/data/photos/messi5.jpg" -vf crop=240:342 "$work/tall.jpg"
"$driver" --many "$n" "$work/gallery.html" "$work/wide.jpg" "$work/tall.jpg"
echo '<!DOCTYPE html><title>empty</title>' > "$work/empty.html"
flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --user-data-dir="$work/profile")
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi

# Milliseconds of one Chromium run: MODE (screenshot or dom) on PAGE.
once() {
  local start
  start=$(date +%s%N)
  if [ "$1" = screenshot ]; then
    "$browser" "${flags[@]}" --window-size=1400,1500 --screenshot="$work/shot.png" "file://$2" > /dev/null 2>&1
  else
    "$browser" "${flags[@]}" --dump-dom "file://$2" > /dev/null 2>&1
  fi
  echo $((($(date +%s%N) - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bytes=$(stat -c %s "$work/gallery.html")
echo "gallery of $n cards: $bytes bytes, $((bytes / n)) a card (at most 61440)"
worst=0
for mode in screenshot dom; do
  page=$(for _ in $(seq "$repeat"); do once "$mode" "$work/gallery.html"; done | median)
  empty=$(for _ in $(seq "$repeat"); do once "$mode" "$work/empty.html"; done | median)
  echo "$mode: $page ms (an empty page: $empty ms; the gallery's own: $((page - empty)) ms)"
  [ "$page" -gt "$worst" ] && worst=$page
done
[ "$((bytes / n))" -le 61440 ] || { echo "FAIL: more than 60 KB a card" >&2; exit 1; }
[ "$worst" -le 5000 ] || { echo "FAIL: opening the page took $worst ms, more than 5 s" >&2; exit 1; }
