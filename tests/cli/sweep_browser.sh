#!/usr/bin/env bash
# The sweep's page as a person sees it, in headless Chromium:
#   sweep_browser.sh SOURCE_DIR TOOL WORK
# A sweep of two keys over the sample: the page asks for nothing outside
# itself, has no console error and draws a chart of each of the five metrics
# against each key (twelve canvases at least) with the base configuration
# marked and one line per value of the other key, a grid of the two keys per
# metric, what each key changed and the ranked table of its six variants;
# WORK/sweep.png is its screenshot (WORK/sweep-all.png the whole page).
# Exits 77 without Chromium.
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
timeout 120 "$browser" "${flags[@]}" --window-size=1400,2300 --screenshot="$work/sweep-all.png" \
  "file://$work/sweep.html" > /dev/null 2>> chromium.log || fail "chromium --screenshot"
if grep -E 'CONSOLE|Uncaught' chromium.log | grep -viE 'console\.(log|info)'; then fail "the page wrote to the console"; fi
grep -q 'data-charts="drawn"' dom.html || fail "the charts were not drawn"
[ "$(grep -o 'class="chart"' dom.html | wc -l)" -eq 12 ] || fail "not 12 charts (6 metrics x 2 keys)"
[ "$(grep -o '<canvas' dom.html | wc -l)" -ge 12 ] || fail "fewer than 12 chart canvases"
# Base values simThresh 0.8 and mTopK 3: a dashed line on every chart, variant 6 the red point.
[ "$(grep -o 'data-base-marked="yes"' dom.html | wc -l)" -eq 12 ] || fail "not every chart marks the base"
# One line per value of the other key: 3 (mTopK) on the simThresh charts, 2 on the mTopK ones.
[ "$(grep -o 'data-key="simThresh" data-metric="[a-zA-Z0-9]*" data-lines="3"' dom.html | wc -l)" -eq 6 ] &&
  [ "$(grep -o 'data-key="mTopK" data-metric="[a-zA-Z0-9]*" data-lines="2"' dom.html | wc -l)" -eq 6 ] ||
  fail "not one line per combination of the other key"
[ "$(grep -o '<table class="grid"' dom.html | wc -l)" -eq 6 ] || fail "not a grid of the two keys per metric"
grep -qF '<td class="base" title="variant 6: 1.000 [0.207, 1.000]" style="background:hsl(60,65%,78%)">1</td>' dom.html ||
  fail "the base's cell of the bestHitRate grid"
grep -qF '<li class="nothing">mTopK: changed nothing (0 of 2 labelled answers)</li>' dom.html ||
  fail "the page does not say that mTopK changed nothing"
[ "$(grep -o '<tr><td>' dom.html | wc -l)" -eq 5 ] && grep -qF '<tr class="base"><td>' dom.html ||
  fail "not 6 rows in the ranked table, the base's marked"
echo "sweep page: 12 charts drawn, the base marked, 6 grids, 6 variants ranked; screenshot $work/sweep.png"
