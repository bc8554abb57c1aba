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
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium not found: skipped (scripts/install-ci-deps.sh installs it)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" report "$src/samples/sample.jsonl" -o "$work/report.html" 2> "$work/report.err" ||
  { cat "$work/report.err" >&2; fail "vimoratag report"; }
# Self-contained: no script, style, image or link from anywhere else.
if grep -qE '(src|href)="(https?:|//|file:)' "$work/report.html"; then fail "the page refers to another file"; fi
if grep -q 'sourceMappingURL' "$work/report.html"; then fail "the page refers to a source map"; fi

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$work/profile"
  --virtual-time-budget=10000 --enable-logging=stderr --v=0)
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
url="file://$work/report.html"
timeout 120 "$browser" "${flags[@]}" --dump-dom "$url" > "$work/dom.html" 2> "$work/chromium.log" ||
  { tail -n 20 "$work/chromium.log" >&2; fail "chromium --dump-dom"; }
timeout 120 "$browser" "${flags[@]}" --window-size=1400,1800 --screenshot="$work/report.png" "$url" \
  > /dev/null 2>> "$work/chromium.log" || { tail -n 20 "$work/chromium.log" >&2; fail "chromium --screenshot"; }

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
[ "$(head -c 8 "$work/report.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no screenshot"
echo "report: $cards cards, chart drawn, no console error; screenshot $work/report.png"
