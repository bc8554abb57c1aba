#!/usr/bin/env bash
# The report's labelling mode driven in headless Chromium (playwright-core,
# tests/browser/label_mode.mjs), and the file it saves read by evaluate:
#   report_labels_browser.sh SOURCE_DIR TOOL WORK
# WORK/labels.png is a screenshot in labelling mode. Exits 77 (skipped)
# when Chromium, node or the driver (scripts/install-ci-deps.sh) is missing.
set -euo pipefail
src=$1
tool=$2
work=$3
skip() {
  echo "$1 not found: skipped (scripts/install-ci-deps.sh installs it)"
  exit 77
}
command -v chromium > /dev/null || command -v chromium-browser > /dev/null || skip chromium
command -v node > /dev/null || skip node
[ -d "$src/tests/browser/node_modules/playwright-core" ] || skip playwright-core
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cd "$src"
"$tool" report samples/sample.jsonl -o "$work/report.html" 2> "$work/report.err" ||
  { cat "$work/report.err" >&2; fail "vimoratag report"; }
timeout 120 node tests/browser/label_mode.mjs "$work/report.html" "$work/saved.jsonl" "$work/labels.png" \
  > "$work/driver.json" || fail "the labelling mode in Chromium"
# Request 1's first alternative, then frame 75 of the timeline (inside
# request 2's window, 1980 .. 3927 at 33 ms a frame) with scene 11 (Cat),
# then request 4 (line 184, id 53) as a repeat and nothing else.
first=$(sed 's/.*"first":\([0-9]*\).*/\1/' "$work/driver.json")
cat > "$work/expected.jsonl" <<EXPECTED
{"session":"samples/sample.jsonl","line":61,"id":1,"best":$first,"repeats":false}
{"session":"samples/sample.jsonl","line":122,"id":2,"best":75,"scene":11,"repeats":false}
{"session":"samples/sample.jsonl","line":184,"id":53,"repeats":true}
EXPECTED
diff "$work/expected.jsonl" "$work/saved.jsonl" || fail "the saved labels"
grep -qF '"saveText":"save 3 labels"' "$work/driver.json" || fail "the save link's text"
"$tool" evaluate --labels "$work/saved.jsonl" samples/sample.jsonl > "$work/evaluate.jsonl" 2> "$work/evaluate.err" ||
  { cat "$work/evaluate.err" >&2; fail "evaluate of the saved labels"; }
[ "$(wc -l < "$work/evaluate.jsonl")" = 4 ] || fail "evaluate: $(cat "$work/evaluate.jsonl")"
echo "labelling mode: 3 labels saved and evaluated; screenshot $work/labels.png"
