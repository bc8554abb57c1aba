#!/usr/bin/env bash
# The report of the bundled sample as a person sees it, in headless Chromium:
#   report_browser.sh SOURCE_DIR TOOL WORK
# The page asks for nothing outside itself, has no console error, draws the
# chart and one card per tag request; WORK/report.png is its screenshot.
# Exits 77 (skipped) when Chromium is not installed.
set -euo pipefail
src=$1
tool=$2
work=$3
source "$(dirname "$0")/browser_support.sh"

"$tool" report "$src/samples/sample.jsonl" -o "$work/report.html" 2> "$work/report.err" ||
  { cat "$work/report.err" >&2; fail "vimoratag report"; }
# Self-contained: no script, style, image or link from anywhere else.
if grep -qE '(src|href)="(https?:|//|file:)' "$work/report.html"; then fail "the page refers to another file"; fi
if grep -q 'sourceMappingURL' "$work/report.html"; then fail "the page refers to a source map"; fi

render "file://$work/report.html" "$work/dom.html" "$work/report.png" 1400,1800 --virtual-time-budget=10000

if grep -E 'CONSOLE|Uncaught' "$work/chromium.log" | grep -viE 'console\.(log|info)'; then
  fail "the page wrote to the console"
fi
grep -q 'data-chart="drawn"' "$work/dom.html" || fail "the chart was not drawn"
grep -q 'data-errors="0"' "$work/dom.html" || fail "the page reported errors"
[ "$(grep -o '<canvas' "$work/dom.html" | wc -l)" -ge 1 ] || fail "no chart canvas in the page"
cards=$(grep -o '<section class="card"' "$work/dom.html" | wc -l)
requests=$(grep -c '"tag"' "$src/samples/sample.jsonl")
[ "$cards" -eq "$requests" ] || fail "$cards cards for $requests tag requests"
if ldd "$tool" | grep -q libpng; then
  grep -q 'src="data:image/png;base64,' "$work/dom.html" || fail "no thumbnail in the cards"
fi
echo "report: $cards cards, chart drawn, no console error; screenshot $work/report.png"
