#!/usr/bin/env bash
# The sweep's page as a person sees it, in headless Chromium:
#   sweep_browser.sh SOURCE_DIR TOOL WORK
# A sweep of two keys over the sample: the page asks for nothing outside
# itself, has no console error and draws a chart of each of the five metrics
# against each key (ten canvases at least), above the ranked table of its six
# variants; WORK/sweep.png is its screenshot. Exits 77 without Chromium.
set -euo pipefail
src=$1
tool=$2
work=$3
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium not found: skipped (scripts/install-ci-deps.sh installs it)"
  exit 77
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$src/samples/sample.jsonl" sample.jsonl
printf '%s\n' '{"session":"sample.jsonl","id":1,"best":30,"scene":121}' '{"session":"sample.jsonl","id":5,"repeats":true}' > labels.jsonl
"$tool" sweep --labels labels.jsonl --vary simThresh=0.5,0.8 --vary mTopK=1:3:1 -o results.jsonl --report sweep.html \
  sample.jsonl 2> sweep.err || { cat sweep.err >&2; fail "vimoratag sweep"; }
if grep -qE '(src|href)="(https?:|//|file:)' sweep.html; then fail "the page refers to another file"; fi
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$work/profile"
  --virtual-time-budget=10000 --enable-logging=stderr --v=0)
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$work/sweep.html" > dom.html 2> chromium.log ||
  { tail -n 20 chromium.log >&2; fail "chromium --dump-dom"; }
timeout 120 "$browser" "${flags[@]}" --window-size=1400,1100 --screenshot="$work/sweep.png" "file://$work/sweep.html" \
  > /dev/null 2>> chromium.log || fail "chromium --screenshot"
if grep -E 'CONSOLE|Uncaught' chromium.log | grep -viE 'console\.(log|info)'; then fail "the page wrote to the console"; fi
grep -q 'data-charts="drawn"' dom.html || fail "the charts were not drawn"
[ "$(grep -o 'class="chart"' dom.html | wc -l)" -eq 10 ] || fail "not 10 charts (5 metrics x 2 keys)"
[ "$(grep -o '<canvas' dom.html | wc -l)" -ge 10 ] || fail "fewer than 10 chart canvases"
[ "$(grep -o '<tr><td>' dom.html | wc -l)" -eq 6 ] || fail "not 6 rows in the ranked table"
echo "sweep page: 10 charts drawn, 6 variants ranked; screenshot $work/sweep.png"
