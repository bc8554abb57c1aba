#!/usr/bin/env bash
# The report's labelling page driven in headless Chromium (playwright-core,
# tests/browser/label_mode.mjs): the filmstrip, its keys, the tolerance,
# repeats written only when judged, the work kept over a reload, a labels
# file loaded and edited; each saved file checked byte for byte and read by
# evaluate:
#   report_labels_browser.sh SOURCE_DIR TOOL WORK
# WORK/filmstrip.png is request 1's card with its filmstrip. Exits 77
# (skipped) when Chromium, node or the driver (scripts/install-ci-deps.sh)
# is missing.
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
digest=$(sha256sum samples/sample.jsonl | cut -c1-64)
other=0000000000000000000000000000000000000000000000000000000000000000
# A line of another session and one of this session's name made from another
# file (its digest) are kept as they are; the rest are labels of this session
# named the old way, by base name only.
cat > "$work/existing.jsonl" <<EXISTING
{"session":"other.jsonl","id":1,"best":5}
{"session":"sample.jsonl","id":1,"best":30,"tolerance":2,"scene":121,"repeats":false}

{"session":"sample.jsonl","id":53,"repeats":true}
{"session":"samples/sample.jsonl","sessionSha256":"$other","line":245,"best":1}
{"session":"sample.jsonl","line":245,"best":200,"scene":12}
EXISTING
# Files the page refuses whole, each with the line that is wrong.
bad=0
while IFS= read -r line; do
  bad=$((bad + 1))
  printf '%s\n' '{"session":"sample.jsonl","id":1,"scene":12}' "$line" > "$work/bad-$bad.jsonl"
done <<'BAD'
{"session":"sample.jsonl","id":2,"best":1e400}
{"session":"sample.jsonl","id":2,
[1,2]
{"session":"sample.jsonl","id":2,"bets":3}
{"session":"sample.jsonl","line":61,"repeats":true}
{"session":"sample.jsonl","line":61,"id":2,"best":3}
{"session":"sample.jsonl","line":62,"best":3}
{"session":"sample.jsonl","id":99,"best":3}
{"session":"sample.jsonl","line":"122","best":3}
{"session":"sample.jsonl","id":2,"tolerance":2,"scene":12}
{"session":"sample.jsonl","id":2,"scene":99999}
{"session":"sample.jsonl","id":2,"repeats":"yes"}
{"session":"sample.jsonl","id":2}
{"id":2,"best":3}
BAD

timeout 120 node tests/browser/label_mode.mjs "$work/report.html" "$work" > "$work/driver.json" ||
  fail "the labelling page in Chromium"

alternative=$(sed 's/.*"alternative":\([0-9]*\).*/\1/' "$work/driver.json")
# Request 1: frame 9 clicked, three steps right and one left, Enter: 11, with
# tolerance 3 and repeats not judged. Request 2: frame 75 of the timeline
# (inside its window, 1980 .. 3927 at 33 ms a frame) with scene 11 (Cat).
# Request 3: its first alternative's thumbnail clicked. Request 4 (line 184,
# id 53): a repeat and nothing else. Request 5 (line 245,
# id 4): one step right of the library's frame 210, judged not to repeat.
cat > "$work/expected.jsonl" <<EXPECTED
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":61,"id":1,"best":11,"tolerance":3}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":122,"id":2,"best":75,"scene":11}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":183,"id":3,"best":$alternative}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":184,"id":53,"repeats":true}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":245,"id":4,"best":211,"repeats":false}
EXPECTED
diff "$work/expected.jsonl" "$work/saved.jsonl" || fail "the saved labels"
diff "$work/expected.jsonl" "$work/reloaded.jsonl" || fail "the labels saved after a reload"
# The loaded file in its order, the blank line dropped: request 1 moved one
# frame right of 30 by key, request 4 cleared.
cat > "$work/expected-edited.jsonl" <<EXPECTED
{"session":"other.jsonl","id":1,"best":5}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":61,"id":1,"best":31,"tolerance":2,"scene":121,"repeats":false}
{"session":"samples/sample.jsonl","sessionSha256":"$other","line":245,"best":1}
{"session":"samples/sample.jsonl","sessionSha256":"$digest","line":245,"id":4,"best":200,"scene":12}
EXPECTED
diff "$work/expected-edited.jsonl" "$work/edited.jsonl" || fail "the loaded and edited labels"

python3 - "$work/driver.json" <<'CHECK' || fail "what the page showed: $(cat "$work/driver.json")"
import json, sys
seen = json.load(open(sys.argv[1]))
expected = {
    "cellsBeforeMode": 0, "cellsOutOfView": 0, "cells": 60, "stripLength": 60, "lastCellsBeforeScroll": 0, "lastCellsAfterScroll": 60,
    "found": "30", "cursorAtStart": "30", "chosenAfterClick": [9], "cursorAfterRight": "12",
    "cursorAfterLeft": "11", "chosenBeforeEnter": [9], "chosenAfterEnter": [11], "bestText": "best frame: 11", "cursorPastChosen": "12",
    "activeAfterTimeline": "request-2", "activeAfterN": "request-5", "saveText": "save 5 labels",
    "savedName": "labels.jsonl", "modeAfterReload": True, "toleranceAfterReload": "3", "chosenAfterReload": [11], "cursorAfterReload": "11",
    "reloadedName": "labels.jsonl",
    "badStatus": [f"bad-{n}.jsonl:2: {problem}; nothing loaded" for n, problem in enumerate([
        "best: expected a frame number", "invalid JSON", "expected a JSON object", "bets: unknown key",
        "labels the same tag request as line 1", "line 61 is the request with id 1", "no tag request on line 62",
        "no tag request with id 99", "line: expected a session line number", "tolerance: given without \"best\"",
        "scene: expected a scene id", "repeats: expected true or false",
        "labels nothing: give \"best\", \"scene\" or \"repeats\"",
        "session: expected the session's path or base name"], 1)],
    "saveTextAfterBad": "save 5 labels",
    "loadStatus": "existing.jsonl: 3 labels of this session loaded, 2 lines of other sessions kept as they are"
                  " (1 of them name this session but carry another file's digest)",
    "dialogs": ["Replace the 5 label(s) in the page with those of existing.jsonl?"],
    "toleranceAfterLoad": "2", "repeatsAfterLoad": ["", "true"], "editedName": "existing.jsonl",
}
pictures = seen.pop("pictures")
alternative = seen.pop("alternative")
if seen != expected:
    sys.exit("\n".join(f"{k}: {seen.get(k)!r}, expected {v!r}" for k, v in expected.items() if seen.get(k) != v)
             + "".join(f"\n{k}: not expected" for k in seen if k not in expected))
# Pictures are put in as frames come into view: some of the strip, not all.
if not 0 < pictures < 60:
    sys.exit(f"{pictures} pictures in a strip of 60 frames")
CHECK

# evaluate takes the saved file as it is, its digests included.
"$tool" evaluate --labels "$work/saved.jsonl" samples/sample.jsonl > "$work/evaluate.jsonl" 2> "$work/evaluate.err" ||
  { cat "$work/evaluate.err" >&2; fail "evaluate of the saved labels"; }
[ "$(wc -l < "$work/evaluate.jsonl")" = 6 ] || fail "evaluate: $(cat "$work/evaluate.jsonl")"
echo "labelling page: 5 labels saved, kept over a reload, a file loaded and edited; filmstrip $work/filmstrip.png"
